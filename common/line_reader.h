// The line reader: hands out a text one line at a time from a byte source,
// read in chunks through a buffer that its owner gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/file_system.h"

namespace street {

enum class LineStatus { line, end, readError, tooLong };

// What ReadLine does with a line that does not fit: read on to its LF, or
// stop at once (the caller refuses such a line anyway).
enum class LongLine { skipRest, stop };

// The most of one line that is passed over. A text whose line runs on
// further, such as an endless device, counts as ended there.
inline constexpr int64_t kLongestSkip = int64_t{1} << 20;

// One text at a time. The source and the chunk buffer belong to the caller
// and must outlive the reading; a reader holds no other state, so two
// readers with two buffers can read two texts side by side.
class LineReader {
 public:
  // The programs give their transfer buffer of kTransferBufferSize bytes;
  // any size of 1 byte or more reads the same lines.
  explicit LineReader(std::span<uint8_t> buffer) : buffer_(buffer) {}

  // Starts reading `source` with an empty buffer: nothing left from an
  // earlier text can show in this one.
  void Attach(ByteSource& source);
  // Starts reading a text that is in memory whole, in place: the lines are
  // copied from `bytes` themselves, through no chunk. The bytes belong to
  // the caller and must outlive the reading.
  void AttachMemory(std::span<const uint8_t> bytes);
  // Forgets the source; the caller closes it.
  void Detach();

  // Copies the next line with its LF (and any CR before it) into `line`,
  // zero-terminated. At the end, and after a failed read, `line` holds the
  // empty text; bytes after the last LF are not a line. A line that does
  // not fit in size - 1 bytes is reported with its first size - 1 bytes
  // kept, and is never split into two lines: with skipRest it is read to
  // its LF (at most kLongestSkip bytes, else the text counts as ended).
  LineStatus ReadLine(char* line, std::size_t size, LongLine longLine = LongLine::skipRest);

  // Passes over the rest of a line that ReadLine stopped in, to and with
  // its LF however far it is, or to the end of the text.
  void SkipLine();

  // Where the reading stands in the text, in bytes from its start: past
  // what was handed out or passed over, and at the start of the line read
  // last (after the end: of the bytes after the last LF, if any). A line
  // read whole, zero bytes in it included, is Offset() - LineStart() long.
  int64_t Offset() const { return offset_; }
  int64_t LineStart() const { return lineStart_; }

 private:
  // Reads the next chunk into the empty buffer; gives what the source gave.
  int64_t Refill();
  // Takes `count` bytes from the buffer.
  void Advance(std::size_t count) {
    nextByte_ += count;
    offset_ += static_cast<int64_t>(count);
  }

  std::span<uint8_t> buffer_;
  ByteSource* source_ = nullptr;
  // The bytes read and not yet handed out: the buffer's, or the text in
  // memory (then no source, and nothing to refill).
  const uint8_t* bytes_ = nullptr;
  bool inMemory_ = false;
  std::size_t bytesInBuffer_ = 0;
  std::size_t nextByte_ = 0;
  bool ended_ = false;  // a line ran on past kLongestSkip
  int64_t offset_ = 0;
  int64_t lineStart_ = 0;
};

}  // namespace street
