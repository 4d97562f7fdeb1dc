// mapdump: turns a street file back into a street text file and a map
// information file.
#include <csignal>

#include "common/console.h"
#include "common/dialogue.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/temporary_file.h"
#include "mapdump/map_info_writer.h"
#include "mapdump/program_data.h"
#include "mapdump/street_file_reader.h"
#include "mapdump/street_text_writer.h"

namespace mapdump {
namespace {

void PrintBanner() {
  street::ConsolePrint("\n--- Street to Text Translator ---");
  street::ConsolePrint("  \n    Version 2.01");
  street::PrintMakerLines("mapdump(1)");
  street::ConsolePrint("\n\nThis program will convert a street file compatible with ");
  street::ConsolePrint("\nOrvane Engineering mapping software into two text files.");
  street::ConsolePrint("\nOne text file will contain the street information including x,y");
  street::ConsolePrint("\ncoordinates and the other will contain misc. variables used ");
  street::ConsolePrint("\nin map calculations.");
  street::ConsolePrint("\nRefer to your technical manual for details.");
}

// One file name from the console; an empty answer quits.
void ReadName(char (&field)[street::kNameFieldSize]) {
  street::ReadFileName(field);
  if (field[0] == '\0') {
    street::ConsolePrint("\nbye!");
    street::ExitProgram(0);
  }
}

// No output may replace the input, the other output or the temporary file,
// under any spelling. A name given for the temporary file is refused as
// well, and that file is kept: the input was kept from deletion when it was
// named, an output is kept here.
void CheckNames() {
  constexpr char kMessage[] = "\n* error - input and output files must be different *";
  bool outputIsTemporaryFile = street::SameFile(streetTextName, kAddressFileName) ||
                               street::SameFile(mapInfoName, kAddressFileName);
  if (outputIsTemporaryFile) street::SetTemporaryFileName(nullptr);
  if (outputIsTemporaryFile || street::SameFile(inputName, kAddressFileName) ||
      street::SameFile(inputName, streetTextName) || street::SameFile(inputName, mapInfoName) ||
      street::SameFile(streetTextName, mapInfoName)) {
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

  includeAddressInfo = street::AskAddressQuestion();
  CheckNames();

  street::ConsolePrint("\nReading streets...");
  ReadStreetFile();
  street::ConsolePrint("\nWriting streets...");
  WriteStreetText(streetTextName);
  WriteMapInfo(mapInfoName);
  street::ConsolePrint("\nComplete.");
  street::RemoveTemporaryFile(kAddressFileName);
  street::ConsolePrint("\nbye!");
  street::ExitProgram(0);
}
