// mapgen: turns a street text file and a map information file into a
// street file.
#include <csignal>
#include <cstring>

#include "common/console.h"
#include "common/dialogue.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/temporary_file.h"
#include "mapgen/map_info_reader.h"
#include "mapgen/program_data.h"
#include "mapgen/street_file_writer.h"
#include "mapgen/street_text_reader.h"

namespace mapgen {
namespace {

void PrintBanner() {
  street::ConsolePrint("\n--- Text To Street Translator ---");
  street::ConsolePrint("  \n    Version 2.01");
  street::PrintMakerLines("mapgen(1)");
  street::ConsolePrint("\n\nThis program will convert a properly written text files");
  street::ConsolePrint("\ninto a street file compatible with Orvane Engineering");
  street::ConsolePrint("\nmapping software.");
  street::ConsolePrint("\nRefer to your technical manual for details.");
}

// A name given for the temporary file makes it the user's file: from then on
// no exit deletes it, and the name check refuses the run.
bool KeepIfTemporaryFile(const char* name) {
  if (name[0] == '\0' || !street::SameFile(name, kAddressFileName)) return false;
  street::SetTemporaryFileName(nullptr);
  return true;
}

// The street file must not replace an input or the temporary file, and an
// input must not be the temporary file.
void CheckNames(bool inputIsTemporaryFile) {
  constexpr char kMessage[] = "\n* error - input and output files must be different *";
  if (inputIsTemporaryFile || street::SameFile(streetTextName, outputName) ||
      (mapInfoName[0] != '\0' && street::SameFile(mapInfoName, outputName)) ||
      KeepIfTemporaryFile(outputName)) {
    street::FatalExit(kMessage);
  }
}

}  // namespace
}  // namespace mapgen

int main() {
  using namespace mapgen;
  std::signal(SIGXFSZ, SIG_IGN);  // an oversized file is a failed write, reported as such
  std::strcpy(streetHeaderText, street::kStreetHeaderText);
  street::SetTemporaryFileName(kAddressFileName);

  PrintBanner();
  street::ConsolePrint("\n\nInput street text filename: ");
  street::ReadFileName(streetTextName);
  bool inputIsTemporaryFile = KeepIfTemporaryFile(streetTextName);
  if (streetTextName[0] == '\0') {
    street::ConsolePrint("\nbye!");
    street::ExitProgram(0);
  }
  street::ConsolePrint("\nInput information text filename: ");
  street::ConsolePrint("\n(or press RETURN for default uncalibrated values):");
  street::ConsolePrint("\n");
  street::ReadFileName(mapInfoName);
  inputIsTemporaryFile = KeepIfTemporaryFile(mapInfoName) || inputIsTemporaryFile;
  street::ConsolePrint("\nOutput filename: ");
  street::ReadFileName(outputName);
  CheckNames(inputIsTemporaryFile);

  includeAddressInfo = street::AskAddressQuestion();

  street::ConsolePrint("\nReading streets...");
  ReadStreetText();
  street::ConsolePrint("\nReading inf file...");
  ReadMapInfo();
  street::ConsolePrint("\nWriting streets...");
  WriteStreetFile();
  street::ConsolePrint("\nComplete.");
  street::RemoveTemporaryFile(kAddressFileName);
  street::ConsolePrint("\nbye!");
  street::ExitProgram(0);
}
