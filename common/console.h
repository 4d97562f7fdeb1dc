// The console: printing, reading an answer line or one key, and placing a
// line on the terminal's screen. The only module that touches the terminal.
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

// Bytes that come from a file or an answer, not from the program. When
// standard output is a terminal, each control character among them (0 to
// 31 but the tab, 127, and 128 to 159) is shown in the form that cat -v
// gives it, so that the terminal never obeys it: ^@ to ^_ for 0 to 31, ^?
// for 127, M-^@ to M-^_ for 128 to 159 (VisibleForm). Elsewhere they go out
// as they are.
void ConsolePrintData(std::string_view bytes);

// The same for a line of a file: its own line end, a LF or CR LF at its
// end, goes out as it is.
void ConsolePrintDataLine(std::string_view line);

enum class AnswerStatus { ok, tooLong, zeroByte };

// One line into `buffer` (at most size - 1 characters); the LF and a CR
// before it are not stored; end of input gives what was gathered, often
// the empty text. A longer line, or one holding a zero byte, is refused
// where that shows, and not read any further.
AnswerStatus ConsoleReadLine(char* buffer, std::size_t size);

// One key. On a terminal it is taken without Enter and echoed by the
// terminal; otherwise it is the next byte. -1 at end of input.
int ConsoleReadKey();

// The reason (an errno value) that a read of standard input failed, 0
// while none has. A failed read ends the input as its end does; the
// caller tells the two apart with this.
int ConsoleInputError();

// The rows of the terminal that standard output shows on; 25 when its size
// cannot be had (not a terminal, or one that does not tell).
int ConsoleRows();

// On a terminal: `text` on the line `rowsAboveBottom` rows above the bottom
// line of the screen, from `column` (from 0), with whatever that line held
// before cleared around it. Elsewhere: a line break, then `text`.
void ConsolePrintOnLine(int rowsAboveBottom, int column, std::string_view text);

// Gives the terminal back its own settings when a single key is being
// read; for the way out on a signal, so only system calls.
void ConsoleRestoreTerminal();

// "strike any key to continue ..." on the bottom line, then one key without
// echo, a function key's whole sequence included. End of input ends the
// wait at once. Gives the key's first byte, or -1.
int WaitKey();

}  // namespace street
