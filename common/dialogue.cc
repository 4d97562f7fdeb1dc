/*
 * Prints the fixed maker lines and takes the file name and yes/no answers through the console
 * reader. Each read is followed by ExitIfInputFailed, because the reader gives a failed read the
 * same result as end of input. A refused name ends the run through FatalExit, which does not
 * return.
 */
#include "common/dialogue.h"

#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/file_utils.h"

namespace street {

void PrintMakerLines(const char* manualPage) {
  ConsolePrint("\n\n    Copyright (c) 2026, first released 2026");
  ConsolePrint("\n    Orvane Engineering");
  ConsolePrint("\n    For help, read the README that comes with this program");
  ConsolePrintF("\n    and the manual pages %s and streetfile(5).", manualPage);
  ConsolePrint("\n    Questions and fault reports: see the README.");
}

void ExitIfInputFailed() {
  const int error = ConsoleInputError();
  if (error == 0) return;
  char message[160];
  std::snprintf(message, sizeof message, "\n*** Cannot read standard input: %s ***", std::strerror(error));
  FatalExit(message);
}

// The message of a name too long names the longest.
static_assert(kNameFieldSize - 1 == 99);

void ReadFileName(char (&field)[kNameFieldSize]) {
  const AnswerStatus status = ConsoleReadLine(field, sizeof field);
  // Comes before the status is used: a failed read still gives ok, with whatever was gathered so
  // far in the field.
  ExitIfInputFailed();
  switch (status) {
    case AnswerStatus::ok: return;
    case AnswerStatus::tooLong: FatalExit("\n*** A file name may have at most 99 characters ***");
    case AnswerStatus::zeroByte: FatalExit("\n*** A file name may not hold a zero byte ***");
  }
}

bool AskAddressQuestion() {
  ConsolePrint("\nDo you want address/zip code information included in the output? ");
  int key = ConsoleReadKey();
  ExitIfInputFailed();
  // End of input gives -1 as the key, which counts as no.
  bool yes = key == 'y' || key == 'Y';
  ConsolePrint(yes ? "\n[YES] - address/zip code information will be included.\n"
                   : "\n[NO] - address/zip code information will not be included.\n");
  return yes;
}

}  // namespace street
