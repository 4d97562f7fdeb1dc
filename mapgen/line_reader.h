#pragma once

#include <cstddef>
#include <cstdint>

#include "common/file_system.h"

namespace mapgen {

enum class LineStatus { line, end, readError, tooLong };

// What ReadLine does with a line that does not fit: read on to its LF, or
// stop at once (the caller refuses such a line anyway).
enum class LongLine { skipRest, stop };

// The most of one line that is passed over. A file whose line runs on
// further, such as an endless device, counts as ended there.
inline constexpr int64_t kLongestSkip = int64_t{1} << 20;

// Hands out one text line at a time, reading the file in chunks through
// the program's transfer buffer. One text file at a time.
class LineReader {
 public:
  // Opens the named file for reading; false when it cannot be opened.
  bool Open(const char* name);
  // Reads from a source that the caller keeps open (tests, fuzzing).
  void Attach(street::ByteSource& source);
  bool Close();

  // Copies the next line with its LF (and any CR before it) into the buffer,
  // zero-terminated. At the end, and after a failed read, the buffer holds
  // the empty text; bytes after the last LF are not a line. A line that does
  // not fit in size - 1 bytes is reported with its first size - 1 bytes
  // kept, and is never split into two lines: with skipRest it is read to
  // its LF (at most kLongestSkip bytes, else the file counts as ended).
  LineStatus ReadLine(char* buffer, std::size_t size, LongLine longLine = LongLine::skipRest);

 private:
  street::File file_;
  street::ByteSource* source_ = nullptr;
  int bytesInBuffer_ = 0;
  int nextByte_ = 0;
  bool ended_ = false;  // a line ran on past kLongestSkip
};

}  // namespace mapgen
