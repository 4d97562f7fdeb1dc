#include "common/dialogue.h"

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

void ReadFileName(char (&field)[kNameFieldSize]) {
  switch (ConsoleReadLine(field, sizeof field)) {
    case AnswerStatus::ok: return;
    case AnswerStatus::tooLong: FatalExit("\n*** A file name may have at most 99 characters ***");
    case AnswerStatus::zeroByte: FatalExit("\n*** A file name may not hold a zero byte ***");
  }
}

bool AskAddressQuestion() {
  ConsolePrint("\nDo you want address/zip code information included in the output? ");
  int key = ConsoleReadKey();
  bool yes = key == 'y' || key == 'Y';
  ConsolePrint(yes ? "\n[YES] - address/zip code information will be included.\n"
                   : "\n[NO] - address/zip code information will not be included.\n");
  return yes;
}

}  // namespace street
