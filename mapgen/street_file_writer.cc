#include "mapgen/street_file_writer.h"

#include <cstdint>

#include "common/console.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/street_file_codec.h"
#include "mapgen/program_data.h"

namespace mapgen {
namespace {

// The street file up to its parameter block, encoded whole before the file
// is made.
uint8_t headBytes[street::kLargestStreetFileHead];

}  // namespace

int WriteStreetFile() {
  if (!street::EncodeStreetFileHead(streetHeaderText, segmentTable, nameTable, mapInfo, headBytes)) {
    street::FatalExit("\n*** Map parameters cannot be stored: a value is not a number or its text is too long ***");
  }
  const street::StreetFileLayout layout = street::StreetFileLayoutOf(segmentTable, nameTable);

  street::File file;
  if (!file.Open(outputName, street::OpenMode::create)) street::IoErrorExit(outputName);
  // Block by block, each count shown once its count word is written.
  auto write = [&file](int64_t from, int64_t to) {
    if (!file.Write(headBytes + from, to - from)) street::IoErrorExit(outputName);
  };
  write(0, layout.segmentCountOffset);
  write(layout.segmentCountOffset, layout.segmentRecordsOffset);
  street::ConsolePrintF("\nStreet Segments: %d", segmentTable.lastSegment + 1);
  write(layout.segmentRecordsOffset, layout.nameCountOffset);
  write(layout.nameCountOffset, layout.nameEntriesOffset);
  street::ConsolePrintF("\nUnique Street Names: %d", nameTable.lastName + 1);
  write(layout.nameEntriesOffset, layout.titleOffset);
  write(layout.titleOffset, layout.parameterOffset);
  write(layout.parameterOffset, layout.addressRecordsOffset);
  if (!file.Close()) street::IoErrorExit(outputName);

  if (includeAddressInfo) {
    street::ConsolePrint("\nWriting address information.");
    if (!street::FileExists(kAddressFileName)) {
      street::ConsolePrint("\nWriting complete.");
      return 1;
    }
    if (!street::AppendFileTail(kAddressFileName, 0, outputName, transferBuffer)) {
      // A copy that stopped part way is undone, so the street file stays
      // complete without address records.
      street::File cut;
      if (cut.Open(outputName, street::OpenMode::append)) {
        cut.Truncate(layout.addressRecordsOffset);
        cut.Close();
      }
      street::ConsolePrint("\n*** Problem writing address information. ***");
      return 0;
    }
  }
  street::ConsolePrint("\nWriting complete.");
  return 1;
}

}  // namespace mapgen
