#pragma once

#include <cstddef>

#include "common/file_system.h"

namespace mapgen {

enum class LineStatus { line, end, readError, tooLong };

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
  // not fit in size - 1 bytes is read to its LF, its first size - 1 bytes
  // kept, and reported; it is never split into two lines.
  LineStatus ReadLine(char* buffer, std::size_t size);

 private:
  street::File file_;
  street::ByteSource* source_ = nullptr;
  int bytesInBuffer_ = 0;
  int nextByte_ = 0;
};

}  // namespace mapgen
