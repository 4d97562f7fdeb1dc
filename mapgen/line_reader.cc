#include "mapgen/line_reader.h"

#include "common/file_utils.h"

namespace mapgen {

using street::kTransferBufferSize;
using street::transferBuffer;

bool LineReader::Open(const char* name) {
  source_ = nullptr;
  if (!file_.Open(name, street::OpenMode::read)) return false;
  Attach(file_);
  return true;
}

void LineReader::Attach(street::ByteSource& source) {
  source_ = &source;
  bytesInBuffer_ = 0;
  nextByte_ = 0;
}

bool LineReader::Close() {
  source_ = nullptr;
  bytesInBuffer_ = nextByte_ = 0;
  file_.Close();
  return true;
}

LineStatus LineReader::ReadLine(char* buffer, std::size_t size) {
  std::size_t length = 0;
  bool tooLong = false;
  for (;;) {
    if (nextByte_ >= bytesInBuffer_) {
      int64_t got = source_ == nullptr ? -1 : source_->Read(transferBuffer, kTransferBufferSize);
      bytesInBuffer_ = got > 0 ? static_cast<int>(got) : 0;
      nextByte_ = 0;
      if (got <= 0) {
        buffer[0] = '\0';
        return got == 0 ? LineStatus::end : LineStatus::readError;
      }
    }
    char c = static_cast<char>(transferBuffer[nextByte_++]);
    if (length + 1 < size) {
      buffer[length++] = c;
    } else {
      tooLong = true;
    }
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return tooLong ? LineStatus::tooLong : LineStatus::line;
}

}  // namespace mapgen
