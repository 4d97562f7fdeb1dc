/*
 * Splits a byte stream or a block of memory into lines, copied with their LF into the caller's
 * array. Attach or AttachMemory sets the input; ReadLine and SkipLine then consume the bytes
 * between nextByte_ and bytesInBuffer_, calling Refill once these are used up, so a line may span
 * several reads.
 */
#include "common/line_reader.h"

#include <cstring>

namespace street {

void LineReader::Attach(ByteSource& source) {
  source_ = &source;
  bytes_ = buffer_.data();
  inMemory_ = false;
  bytesInBuffer_ = 0;
  nextByte_ = 0;
  ended_ = false;
  offset_ = lineStart_ = 0;
}

void LineReader::AttachMemory(std::span<const uint8_t> bytes) {
  source_ = nullptr;
  bytes_ = bytes.data();
  inMemory_ = true;
  bytesInBuffer_ = bytes.size();
  nextByte_ = 0;
  ended_ = false;
  offset_ = lineStart_ = 0;
}

void LineReader::Detach() {
  source_ = nullptr;
  inMemory_ = false;
  bytesInBuffer_ = nextByte_ = 0;
}

// Overwrites the buffer, so it may run only when no unread bytes are left. Memory input was handed
// over whole and reports the end; without a source, as after Detach, it gives -1.
int64_t LineReader::Refill() {
  if (inMemory_) {
    bytesInBuffer_ = nextByte_ = 0;
    return 0;
  }
  const int64_t got =
      source_ == nullptr || buffer_.empty() ? -1 : source_->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
  bytes_ = buffer_.data();
  bytesInBuffer_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  nextByte_ = 0;
  return got;
}

void LineReader::SkipLine() {
  for (;;) {
    if (nextByte_ >= bytesInBuffer_ && Refill() <= 0) return;
    const uint8_t* start = bytes_ + nextByte_;
    const std::size_t available = bytesInBuffer_ - nextByte_;
    const void* lineFeed = std::memchr(start, '\n', available);
    if (lineFeed != nullptr) {
      Advance(static_cast<std::size_t>(static_cast<const uint8_t*>(lineFeed) - start) + 1);
      return;
    }
    Advance(available);
  }
}

LineStatus LineReader::ReadLine(char* line, std::size_t size, LongLine longLine) {
  std::size_t length = 0;
  int64_t skipped = 0;
  lineStart_ = offset_;
  if (ended_) {
    line[0] = '\0';
    return LineStatus::end;
  }
  for (;;) {
    if (nextByte_ >= bytesInBuffer_) {
      const int64_t got = Refill();
      if (got <= 0) {
        // Bytes gathered without a closing LF are dropped here.
        line[0] = '\0';
        return got == 0 ? LineStatus::end : LineStatus::readError;
      }
    }
    // The bytes up to the next LF, or to the end of what was read, go in one
    // copy; what does not fit in size - 1 bytes is passed over.
    const uint8_t* start = bytes_ + nextByte_;
    const std::size_t available = bytesInBuffer_ - nextByte_;
    const void* lineFeed = std::memchr(start, '\n', available);
    const std::size_t take =
        lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lineFeed) - start) + 1 : available;
    // Keeps one byte for the zero byte; the comparison stops the unsigned subtraction from
    // wrapping. With size 8 and length 5, room is 2, so a piece of 4 bytes keeps 2 and skips 2.
    const std::size_t room = size > length + 1 ? size - 1 - length : 0;
    const std::size_t kept = take < room ? take : room;
    std::memcpy(line + length, start, kept);
    length += kept;
    skipped += static_cast<int64_t>(take - kept);
    if (kept < take && (longLine == LongLine::stop || skipped > kLongestSkip)) {
      // Under stop the rest of the line stays unread for SkipLine or the next ReadLine. Under
      // skipRest, reached only beyond kLongestSkip, ended_ makes later ReadLine calls report the
      // end until a new attach.
      Advance(kept);
      ended_ = longLine == LongLine::skipRest;
      line[length] = '\0';
      return LineStatus::tooLong;
    }
    Advance(take);
    if (lineFeed != nullptr) break;
  }
  line[length] = '\0';
  return skipped > 0 ? LineStatus::tooLong : LineStatus::line;
}

}  // namespace street
