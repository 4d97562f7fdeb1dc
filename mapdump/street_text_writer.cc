#include "mapdump/street_text_writer.h"

#include <cstring>
#include <string_view>

#include "common/file_utils.h"
#include "common/line_ends.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"
#include "mapdump/program_data.h"

namespace mapdump {

using street::kNameCapacity;
using street::kNameEntrySize;
using street::kSegmentCapacity;

namespace {

constexpr char kAddressFileMessage[] = "*** Can't write temporary file or not enough disk space ***";
constexpr char kDitto[] = {street::kDittoMark, '\0'};

// The longest line: four coordinates of 6 characters and the class column,
// each with its blank, a name entry, the address part, CR LF and the zero
// byte; a name of line feeds doubles the name's share.
static_assert(kTextLineSize == street::kStreetLineSize);
static_assert(4 * 7 + 7 + 2 * kNameEntrySize + street::kAddressPartSize + 3 <= kTextLineSize);

// The number of records to write: lastSegment + 1, within the table.
int SegmentCount(const street::SegmentTable& segments) {
  int count = segments.lastSegment + 1;
  if (count < 0) return 0;
  return count > kSegmentCapacity ? kSegmentCapacity : count;
}

std::string_view NameOf(const street::NameTable& names, int nameIndex) {
  if (nameIndex < 0 || nameIndex > names.lastName || nameIndex >= kNameCapacity) return {};
  return street::FieldText(names.entries[nameIndex], kNameEntrySize);
}

}  // namespace

std::size_t FormatStreetTextLine(const street::SegmentTable& segments, const street::NameTable& names,
                                 int index, const street::AddressRecord* address,
                                 char (&line)[kTextLineSize]) {
  line[0] = '\0';
  if (index < 0 || index >= kSegmentCapacity) return 0;
  const street::StreetSegment& segment = segments.records[index];
  const bool ditto = index >= 1 && segment.nameIndex == segments.records[index - 1].nameIndex;
  const std::string_view name = ditto ? std::string_view(kDitto) : NameOf(names, segment.nameIndex);

  // The columns and the address part go straight into the line.
  std::size_t length = street::FormatSegmentPart(segment, name, line);
  if (address != nullptr) {
    char tail[street::kAddressPartSize];
    std::size_t tailLength = street::FormatAddressPart(*address, tail);
    std::memcpy(line + length, tail, tailLength);
    length += tailLength;
  }
  // Only a name can hold a line feed; when it does, each one becomes CR LF
  // as the line end does.
  if (name.find('\n') != std::string_view::npos) {
    char text[kTextLineSize];
    std::memcpy(text, line, length);
    text[length++] = '\n';
    return street::WithCrLf(std::string_view(text, length), line, sizeof line);
  }
  line[length++] = '\r';
  line[length++] = '\n';
  line[length] = '\0';
  return length;
}

bool WriteStreetLines(const street::SegmentTable& segments, const street::NameTable& names,
                      street::AddressFile* addresses, street::AddressRecord& current,
                      street::RandomAccess& out) {
  const int count = SegmentCount(segments);
  char line[kTextLineSize];
  for (int i = 0; i < count; ++i) {
    const street::AddressRecord* address = nullptr;
    if (addresses != nullptr) {
      addresses->ReadAddressRecord(static_cast<int16_t>(i), current);  // absent: the blank record
      address = &current;
    }
    std::size_t length = FormatStreetTextLine(segments, names, i, address, line);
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
