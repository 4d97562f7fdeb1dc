// mapdump: turns a street file back into a street text file and a map
// information file.
#include <csignal>

#include "common/console.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "mapdump/map_info_writer.h"
#include "mapdump/program_data.h"
#include "mapdump/street_file_reader.h"
#include "mapdump/street_text_writer.h"

namespace mapdump {
namespace {

void PrintBanner() {
  street::ConsolePrint("\n--- Street to Text Translator ---");
  street::ConsolePrint("  \n    Version 2.01");
  street::ConsolePrint("\n\n    Copyright (c) 2026, first released 2026");
  street::ConsolePrint("\n    Orvane Engineering");
  street::ConsolePrint("\n    For help, read the README that comes with this program");
  street::ConsolePrint("\n    and the manual pages mapdump(1) and streetfile(5).");
  street::ConsolePrint("\n    Questions and fault reports: see the README.");
  street::ConsolePrint("\n\nThis program will convert a street file compatible with ");
  street::ConsolePrint("\nOrvane Engineering mapping software into two text files.");
  street::ConsolePrint("\nOne text file will contain the street information including x,y");
  street::ConsolePrint("\ncoordinates and the other will contain misc. variables used ");
  street::ConsolePrint("\nin map calculations.");
  street::ConsolePrint("\nRefer to your technical manual for details.");
}

// One file name from the console into a 100-byte field. A longer answer, or
// one holding a zero byte, is refused: cut short it could name another file.
// An empty answer quits.
void ReadName(char (&field)[kNameFieldSize]) {
  switch (street::ConsoleReadLine(field, sizeof field)) {
    case street::AnswerStatus::ok: break;
    case street::AnswerStatus::tooLong:
      street::FatalExit("\n*** A file name may have at most 99 characters ***");
    case street::AnswerStatus::zeroByte:
      street::FatalExit("\n*** A file name may not hold a zero byte ***");
  }
  if (field[0] == '\0') {
    street::ConsolePrint("\nbye!");
    street::ExitProgram(0);
  }
}

// No output may replace the input, the other output or the temporary file,
// under any spelling. An input that names the temporary file is refused as
// well, and kept.
void CheckNames() {
  const char* kMessage = "\n* error - input and output files must be different *";
  if (street::SameFile(inputName, kAddressFileName)) {
    street::ConsolePrint(kMessage);
    street::ExitKeepingTemporaryFile();
  }
  if (street::SameFile(inputName, streetTextName) || street::SameFile(inputName, mapInfoName) ||
      street::SameFile(streetTextName, mapInfoName) ||
      street::SameFile(streetTextName, kAddressFileName) ||
      street::SameFile(mapInfoName, kAddressFileName)) {
    street::FatalExit(kMessage);
  }
}

}  // namespace
}  // namespace mapdump

int main() {
  using namespace mapdump;
  std::signal(SIGXFSZ, SIG_IGN);  // an oversized file is a failed write, reported as such
  street::SetTemporaryFileName(kAddressFileName);

  PrintBanner();
  street::ConsolePrint("\n\nInput street filename: ");
  ReadName(inputName);
  // From here on no exit may delete the temporary file when it is the input.
  if (street::SameFile(inputName, kAddressFileName)) street::SetTemporaryFileName(nullptr);
  street::ConsolePrint("\nOutput Street filename: ");
  ReadName(streetTextName);
  street::ConsolePrint("\nOutput information text filename: ");
  ReadName(mapInfoName);

  street::ConsolePrint("\nDo you want address/zip code information included in the output? ");
  int key = street::ConsoleReadKey();
  includeAddressInfo = key == 'y' || key == 'Y';
  street::ConsolePrint(includeAddressInfo
                           ? "\n[YES] - address/zip code information will be included.\n"
                           : "\n[NO] - address/zip code information will not be included.\n");
  CheckNames();

  street::ConsolePrint("\nReading streets...");
  ReadStreetFile();
  street::ConsolePrint("\nWriting streets...");
  WriteStreetText(streetTextName);
  WriteMapInfo(mapInfoName);
  street::ConsolePrint("\nComplete.");
  street::RemoveFile(kAddressFileName);
  street::ConsolePrint("\nbye!");
  street::ExitProgram(0);
}
