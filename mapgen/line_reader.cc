/*
 * Cuts a byte source into lines through the shared transferBuffer, where nextByte_ and
 * bytesInBuffer_ bound the bytes not yet handed out. Open or Attach comes before ReadLine, and as
 * unread bytes wait in that buffer between calls, nothing else may use it until reading is done.
 */
#include "mapgen/line_reader.h"

#include <cstdint>
#include <cstring>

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
  ended_ = false;
}

bool LineReader::Close() {
  source_ = nullptr;
  bytesInBuffer_ = nextByte_ = 0;
  file_.Close();
  return true;
}

LineStatus LineReader::ReadLine(char* buffer, std::size_t size, LongLine longLine) {
  std::size_t length = 0;
  int64_t skipped = 0;
  if (ended_) {
    buffer[0] = '\0';
    return LineStatus::end;
  }
  for (;;) {
    if (nextByte_ >= bytesInBuffer_) {
      // A reader without a source takes the path of a failed read.
      int64_t got = source_ == nullptr ? -1 : source_->Read(transferBuffer, kTransferBufferSize);
      bytesInBuffer_ = got > 0 ? static_cast<int>(got) : 0;
      nextByte_ = 0;
      if (got <= 0) {
        buffer[0] = '\0';
        return got == 0 ? LineStatus::end : LineStatus::readError;
      }
    }
    // The bytes up to the next LF, or to the end of what was read, go in one
    // copy; what does not fit in size - 1 bytes is passed over.
    const uint8_t* start = transferBuffer + nextByte_;
    const std::size_t available = static_cast<std::size_t>(bytesInBuffer_ - nextByte_);
    const void* lineFeed = std::memchr(start, '\n', available);
    const std::size_t take =
        lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lineFeed) - start) + 1 : available;
    // One byte is reserved for the closing zero: with size 8, a ten-byte line keeps 7 bytes and
    // skips 3.
    const std::size_t room = size > length + 1 ? size - 1 - length : 0;
    const std::size_t kept = take < room ? take : room;
    std::memcpy(buffer + length, start, kept);
    length += kept;
    skipped += static_cast<int64_t>(take - kept);
    if (kept < take && (longLine == LongLine::stop || skipped > kLongestSkip)) {
      // Only the kept bytes are consumed, so after a stop the next call would begin inside this
      // same line. After an overlong skip, ended_ prevents that by answering end from then on.
      nextByte_ += static_cast<int>(kept);
      ended_ = longLine == LongLine::skipRest;
      buffer[length] = '\0';
      return LineStatus::tooLong;
    }
    nextByte_ += static_cast<int>(take);
    if (lineFeed != nullptr) break;
  }
  buffer[length] = '\0';
  return skipped > 0 ? LineStatus::tooLong : LineStatus::line;
}

}  // namespace mapgen
