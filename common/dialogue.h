// The dialogue both programs share: the banner's maker lines, a file name
// from the console and the address question.
#pragma once

#include <cstddef>

namespace street {

// The console dialogue that both programs share.
inline constexpr int kNameFieldSize = 100;  // 99 characters and the zero byte

// The five lines of the banner that name the maker, each a line break, four
// blanks and the text, with an empty line before them.
void PrintMakerLines(const char* manualPage);

// One file name from the console into a 100-byte field. A longer answer, or
// one holding a zero byte, ends the run: cut short it could name another file.
void ReadFileName(char (&field)[kNameFieldSize]);

// Asks whether address/zip code information is wanted and says what was
// chosen; only y or Y means yes.
bool AskAddressQuestion();

// Ends the run (status 1) when standard input could not be read, which is
// not its end: "\n*** Cannot read standard input: REASON ***", the
// system's reason. Called after every answer and key read.
void ExitIfInputFailed();

}  // namespace street
