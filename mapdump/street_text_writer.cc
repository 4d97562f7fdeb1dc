#include "mapdump/street_text_writer.h"

#include "common/file_utils.h"
#include "common/street_text_codec.h"
#include "mapdump/program_data.h"

namespace mapdump {

namespace {

constexpr char kAddressFileMessage[] = "*** Can't write temporary file or not enough disk space ***";

// The number of records to write: lastSegment + 1, within the table.
int SegmentCount(const street::SegmentTable& segments) {
  int count = segments.lastSegment + 1;
  if (count < 0) return 0;
  return count > street::kSegmentCapacity ? street::kSegmentCapacity : count;
}

}  // namespace

bool WriteStreetLines(const street::SegmentTable& segments, const street::NameTable& names,
                      street::AddressFile* addresses, street::AddressRecord& current,
                      street::RandomAccess& out) {
  const int count = SegmentCount(segments);
  char line[street::kStreetLineSize];
  for (int i = 0; i < count; ++i) {
    const street::AddressRecord* address = nullptr;
    if (addresses != nullptr) {
      addresses->ReadAddressRecord(static_cast<int16_t>(i), current);  // absent: the blank record
      address = &current;
    }
    std::size_t length = street::FormatStreetTextLine(segments, names, i, address, line);
    if (!out.Write(reinterpret_cast<const uint8_t*>(line), static_cast<int64_t>(length))) return false;
  }
  return true;
}

void WriteStreetText(const char* outputName) {
  street::File output;
  if (!output.Open(outputName, street::OpenMode::create)) street::IoErrorExit(outputName);
  output.UseBuffer(textBuffer, sizeof textBuffer);
  // Opened whether or not address information is wanted: a missing file
  // means the reading phase could not make it.
  if (!addressFileHandle.Open(kAddressFileName, street::OpenMode::read)) {
    street::FatalExit(kAddressFileMessage);
  }
  addressFileHandle.UseBuffer(addressBuffer, sizeof addressBuffer);
  addressFile.Attach(addressFileHandle);

  bool written = WriteStreetLines(segmentTable, nameTable, includeAddressInfo ? &addressFile : nullptr,
                                  addressRecord, output);
  // The lines gathered in the buffer reach the disk at the close, so a
  // failed close is a failed write.
  if (!written || !output.Close()) {
    addressFile.Close();
    street::IoErrorExit(outputName);
  }
  addressFile.Close();
}

}  // namespace mapdump
