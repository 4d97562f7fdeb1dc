// The program frame: the one way out (fatal exits through one place), the
// free-space check and the bulk copy of a file's tail.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace street {

// The size of each program's transfer buffer, through which it reads its
// text input and copies the address records.
inline constexpr int kTransferBufferSize = 32766;

// The free-space margin that a copy needs beyond its own bytes.
inline constexpr int64_t kCopyMargin = 5000;

// Names the program's own temporary file, which every exit deletes unless
// another live run holds it. No name (nullptr) keeps it: a run whose input
// names that file. From the first call on, an interrupt (Ctrl-C) is a way
// out too: it gives the terminal its settings back, deletes the file in
// the same way and ends the process by the signal (status 130).
void SetTemporaryFileName(const char* name);

// The one way out of a program: deletes the temporary file, flushes the
// console and ends the process.
[[noreturn]] void ExitProgram(int status);

// Makes the temporary file anew for this run and holds it until the run
// ends (TakeTemporaryFile). When another live run holds it, the run ends
// with "\n*** Another run is using the temporary file NAME in this
// directory ***", leaving that file alone. When nothing could be made, the
// caller's own open of the file fails and says so.
void TakeTemporaryFileOrExit(const char* name);

// Prints the message, then ExitProgram(1).
[[noreturn]] void FatalExit(std::string_view message);

// "*** Read/Write Error on file: %s ***" with no line break, then ExitProgram(1).
[[noreturn]] void IoErrorExit(const char* fileName);

// The drive that a name's prefix selects: 1 to 26 for a single letter
// before the first ':', blanks ignored; 0, the current drive, otherwise.
int DriveOfFileName(const char* fileName);

// Free bytes where the named file lives. 1 on success; on failure 0 and a
// count of 0. Every drive prefix maps to the file system of the name's
// directory, since this system has no drive letters.
int DiskFreeBytes(const char* fileName, int64_t& freeBytes);

// 1 when strictly more than `needed` bytes are free.
int HasDiskSpace(const char* fileName, int64_t needed);

// Appends the source's bytes from `offset` to its end onto the destination,
// which is created when missing. 0 without copying for equal names, a file
// that cannot be opened, or too little free space; 0 too when a read or a
// write of the copy falls short. 1 when every byte was copied. The bytes
// go through the caller's buffer, in chunks of its size.
int AppendFileTail(const char* source, int64_t offset, const char* destination, std::span<uint8_t> buffer);

}  // namespace street
