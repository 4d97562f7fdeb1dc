#pragma once

#include <cstddef>
#include <string_view>

namespace street {

// The console of both programs. Every answer, line or key, goes through one
// reader, so answers piped in are taken in order. Line breaks are written
// as LF.
void ConsolePrint(std::string_view text);
void ConsolePrintF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleFlush();

enum class AnswerStatus { ok, tooLong, zeroByte };

// One line into `buffer` (at most size - 1 characters); the LF and a CR
// before it are not stored; end of input gives what was gathered, often
// the empty text. A longer line, or one holding a zero byte, is refused
// where that shows, and not read any further.
AnswerStatus ConsoleReadLine(char* buffer, std::size_t size);

// One key. On a terminal it is taken without Enter and echoed by the
// terminal; otherwise it is the next byte. -1 at end of input.
int ConsoleReadKey();

// The rows of the terminal that standard output shows on; 25 when its size
// cannot be had (not a terminal, or one that does not tell).
int ConsoleRows();

// On a terminal: `text` on the line `rowsAboveBottom` rows above the bottom
// line of the screen, from `column` (from 0), with whatever that line held
// before cleared around it. Elsewhere: a line break, then `text`.
void ConsolePrintOnLine(int rowsAboveBottom, int column, std::string_view text);

// "strike any key to continue ..." on the bottom line, then one key without
// echo, a function key's whole sequence included. End of input ends the
// wait at once. Gives the key's first byte, or -1.
int WaitKey();

}  // namespace street
