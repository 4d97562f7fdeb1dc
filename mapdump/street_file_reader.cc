#include "mapdump/street_file_reader.h"

#include "common/console.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/street_file_codec.h"
#include "mapdump/program_data.h"

namespace mapdump {
namespace {

// A copy that stopped part way is undone, so that the run goes on as after
// a refused one: every segment without address information.
void EmptyAddressFile() {
  if (!street::FileExists(kAddressFileName)) return;
  street::File file;
  if (file.Open(kAddressFileName, street::OpenMode::create)) file.Close();
}

}  // namespace

int ReadStreetFile() {
  street::File file;
  if (!file.Open(inputName, street::OpenMode::read)) street::IoErrorExit(inputName);
  const street::LoadResult result =
      street::LoadStreetFile(file, segmentTable, nameTable, mapInfo, streetFileLoad);
  const street::StreetFileLoad& load = streetFileLoad;
  if (!load.headerRead) street::IoErrorExit(inputName);

  street::ConsolePrint("\n");
  street::ConsolePrintData(load.headerText);
  if (result == street::LoadResult::notStreetFile) {
    street::FatalExit("\nThe input file is not a valid street file.\nbye!");
  }
  if (result == street::LoadResult::badVersion) {
    street::ConsolePrint("\nThe input file is not a version 1.0 or 2.0 file.");
    street::ConsolePrint("\n|");
    street::ConsolePrintData(load.versionWord);
    street::ConsolePrint("|");
    street::FatalExit("\nbye!");
  }
  // A file that ends inside a count word gets no count message.
  if (load.segmentCountRead) street::ConsolePrintF("\nStreet segments: %d", load.segmentCountWord + 1);
  if (load.nameCountRead) street::ConsolePrintF("\nUnique street names: %d", load.nameCountWord + 1);
  if (result != street::LoadResult::ok) street::IoErrorExit(inputName);
  file.Close();

  street::TakeTemporaryFileOrExit(kAddressFileName);
  street::ConsolePrint("\nCreating a temporary file...");
  if (!street::AppendFileTail(inputName, load.addressRecordsOffset, kAddressFileName, transferBuffer)) {
    EmptyAddressFile();
    street::ConsolePrint("Can't create street temporary file or not enough disk space.");
    return 0;
  }
  return 1;
}

}  // namespace mapdump
