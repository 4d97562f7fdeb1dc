#include "mapgen/street_file_writer.h"

#include <cstddef>
#include <cstdint>

#include "common/byte_order.h"
#include "common/console.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/street_file_codec.h"
#include "mapgen/program_data.h"

namespace mapgen {
namespace {

// The larger table block: 4001 records of 12 bytes (48012); the 1501
// entries of 30 bytes (45030) fit too.
uint8_t tableBytes[street::kSegmentCapacity * street::kSegmentRecordSize];
static_assert(sizeof tableBytes >= std::size_t{street::kNameCapacity} * street::kNameEntrySize);

void WriteOrExit(street::File& file, const uint8_t* bytes, int64_t count) {
  if (!file.Write(bytes, count)) street::IoErrorExit(outputName);
}

void WriteCountWord(street::File& file, int16_t last) {
  uint8_t word[street::kCountWordSize];
  street::PutInt16Le(word, last);
  WriteOrExit(file, word, sizeof word);
}

}  // namespace

int WriteStreetFile() {
  // One work area for the three text blocks: the parameter text is
  // formatted over the title block, whose bytes stay behind its zero byte.
  uint8_t workArea[street::kBlockSize];
  uint8_t parameterCheck[street::kBlockSize] = {};
  if (!street::FormatParameterBlock(mapInfo, parameterCheck)) {
    street::FatalExit("\n*** Map parameters cannot be stored: a value is not a number or its text is too long ***");
  }

  street::File file;
  if (!file.Open(outputName, street::OpenMode::create)) street::IoErrorExit(outputName);

  street::EncodeHeaderBlock(streetHeaderText, workArea);
  WriteOrExit(file, workArea, sizeof workArea);

  WriteCountWord(file, segmentTable.lastSegment);
  street::ConsolePrintF("\nStreet Segments: %d", segmentTable.lastSegment + 1);
  WriteOrExit(file, tableBytes, static_cast<int64_t>(street::EncodeSegmentRecords(segmentTable, tableBytes)));

  WriteCountWord(file, nameTable.lastName);
  street::ConsolePrintF("\nUnique Street Names: %d", nameTable.lastName + 1);
  WriteOrExit(file, tableBytes, static_cast<int64_t>(street::EncodeNameEntries(nameTable, tableBytes)));

  street::EncodeTitleBlock(mapInfo.title, workArea);
  WriteOrExit(file, workArea, sizeof workArea);
  street::FormatParameterBlock(mapInfo, workArea);
  WriteOrExit(file, workArea, sizeof workArea);
  if (!file.Close()) street::IoErrorExit(outputName);

  if (includeAddressInfo) {
    street::ConsolePrint("\nWriting address information.");
    if (!street::FileExists(kAddressFileName)) {
      street::ConsolePrint("\nWriting complete.");
      return 1;
    }
    if (!street::AppendFileTail(kAddressFileName, 0, outputName)) {
      // A copy that stopped part way is undone, so the street file stays
      // complete without address records.
      street::File cut;
      if (cut.Open(outputName, street::OpenMode::append)) {
        cut.Truncate(street::StreetFileLength(segmentTable.lastSegment + 1, nameTable.lastName + 1));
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
