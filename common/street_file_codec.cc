/*
 * Converts between the street tables and the bytes of a street file: header block, counted segment
 * records, counted name entries, title block, parameter block, then address records. Writing works
 * out the layout from the counts and puts each block at its offset. Reading takes the blocks in
 * file order, checks each count before reading what it counts, and stops at the first fault, with
 * its progress kept in StreetFileLoad. Both directions treat a count word as the last index in
 * use, one less than the count.
 */
#include "common/street_file_codec.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {

namespace {

// Holds the count within the table, so the encoders cannot read past its end: with a capacity of
// 1501, a last index of -1 gives 0, 1500 gives 1501 and 2000 also gives 1501.
int CountOf(int last, int capacity) {
  int count = last + 1;
  if (count < 0) return 0;
  return count > capacity ? capacity : count;
}

}  // namespace

// These offsets must match DecodeSegmentRecord and the member order of StreetSegment, because the
// loader reads records straight into the table on a little-endian machine.
void EncodeSegmentRecord(const StreetSegment& segment, uint8_t* bytes) {
  PutInt16Le(bytes + 0, segment.coord1);
  PutInt16Le(bytes + 2, segment.coord3);
  PutInt16Le(bytes + 4, segment.coord2);
  PutInt16Le(bytes + 6, segment.coord4);
  PutInt16Le(bytes + 8, segment.nameIndex);
  PutUint16Le(bytes + 10, segment.classBits);
}

StreetSegment DecodeSegmentRecord(const uint8_t* bytes) {
  StreetSegment segment{};
  segment.coord1 = GetInt16Le(bytes + 0);
  segment.coord3 = GetInt16Le(bytes + 2);
  segment.coord2 = GetInt16Le(bytes + 4);
  segment.coord4 = GetInt16Le(bytes + 6);
  segment.nameIndex = GetInt16Le(bytes + 8);
  segment.classBits = GetUint16Le(bytes + 10);
  return segment;
}

void EncodeHeaderBlock(const char* headerText, uint8_t (&block)[kBlockSize]) {
  std::memset(block, 0, sizeof block);
  // Taking at most 99 characters leaves at least one zero byte at the end of the cleared block.
  std::string_view text = FieldText(headerText, kBlockSize - 1);
  std::memcpy(block, text.data(), text.size());
}

std::size_t EncodeSegmentRecords(const SegmentTable& table, uint8_t* bytes) {
  // The caller provides the room: a full table takes 4001 x 12 = 48012 bytes.
  const int count = CountOf(table.lastSegment, kSegmentCapacity);
  for (int i = 0; i < count; ++i) EncodeSegmentRecord(table.records[i], bytes + i * kSegmentRecordSize);
  return static_cast<std::size_t>(count) * kSegmentRecordSize;
}

std::size_t EncodeNameEntries(const NameTable& table, uint8_t* bytes) {
  const int count = CountOf(table.lastName, kNameCapacity);
  std::size_t size = static_cast<std::size_t>(count) * kNameEntrySize;
  // Copies whole entries, so bytes standing behind a name's zero byte reach the file too.
  std::memcpy(bytes, table.entries, size);
  return size;
}

void EncodeTitleBlock(const char* title, uint8_t (&block)[kBlockSize]) {
  std::memset(block, 0, sizeof block);
  // At most 95 of the 100 bytes are filled, so the block ends in a zero byte, which
  // DecodeTitleBlock requires.
  std::string_view text = FieldText(title, kTitleMaxLength);
  std::size_t cr = text.find('\r');
  if (cr != std::string_view::npos) text = text.substr(0, cr);
  std::memcpy(block, text.data(), text.size());
}

bool FormatParameterBlock(const MapInfo& info, uint8_t (&block)[kBlockSize]) {
  const double reals[] = {info.mileageScale, info.travelCost,   info.mileage,
                          info.speedHighway, info.speedSurface, info.speedOther};
  for (double value : reals) {
    // "%lf" would write an infinity or a NaN as a word instead of digits, so such values are
    // refused before formatting.
    if (!std::isfinite(value)) return false;
  }
  char text[512];
  int length = std::snprintf(text, sizeof text, "%lf %d %d %lf %lf %lf %lf %lf ",
                             info.mileageScale, info.boundary1, info.boundary2, info.travelCost,
                             info.mileage, info.speedHighway, info.speedSurface, info.speedOther);
  // The length is that of the whole text even if the buffer cut it short, so the test also catches
  // huge values: 1e100 alone has 101 digits before its point.
  if (length < 0 || length > kParameterTextMaxLength) return false;
  // The extra byte is the zero byte; a text of 99 characters fills the block exactly. The values
  // of DefaultMapInfo give 70 characters, so bytes 71 to 99 keep what they held.
  std::memcpy(block, text, static_cast<std::size_t>(length) + 1);
  return true;
}

// Each offset is the one before it plus that block's size. With 2 segments and 3 names, the
// records start at 102, the name count at 126, the names at 128, the title at 218, the parameters
// at 318 and the address records at 418.
StreetFileLayout StreetFileLayoutOf(const SegmentTable& segments, const NameTable& names) {
  StreetFileLayout layout{};
  layout.segmentCount = CountOf(segments.lastSegment, kSegmentCapacity);
  layout.nameCount = CountOf(names.lastName, kNameCapacity);
  layout.segmentCountOffset = kBlockSize;
  layout.segmentRecordsOffset = layout.segmentCountOffset + kCountWordSize;
  layout.nameCountOffset = layout.segmentRecordsOffset + int64_t{kSegmentRecordSize} * layout.segmentCount;
  layout.nameEntriesOffset = layout.nameCountOffset + kCountWordSize;
  layout.titleOffset = layout.nameEntriesOffset + int64_t{kNameEntrySize} * layout.nameCount;
  layout.parameterOffset = layout.titleOffset + kBlockSize;
  layout.addressRecordsOffset = layout.parameterOffset + kBlockSize;
  return layout;
}

bool EncodeStreetFileHead(const char* headerText, const SegmentTable& segments, const NameTable& names,
                          const MapInfo& info, std::span<uint8_t> out) {
  const StreetFileLayout layout = StreetFileLayoutOf(segments, names);
  if (out.size() < static_cast<std::size_t>(layout.addressRecordsOffset)) return false;
  uint8_t title[kBlockSize];
  EncodeTitleBlock(info.title, title);
  uint8_t parameters[kBlockSize];
  std::memcpy(parameters, title, sizeof parameters);
  // The parameters are formatted in a local block before anything is written to the output, which
  // is what leaves it untouched on failure.
  if (!FormatParameterBlock(info, parameters)) return false;

  uint8_t* bytes = out.data();
  uint8_t header[kBlockSize];
  EncodeHeaderBlock(headerText, header);
  std::memcpy(bytes, header, sizeof header);
  PutInt16Le(bytes + layout.segmentCountOffset, segments.lastSegment);
  EncodeSegmentRecords(segments, bytes + layout.segmentRecordsOffset);
  PutInt16Le(bytes + layout.nameCountOffset, names.lastName);
  EncodeNameEntries(names, bytes + layout.nameEntriesOffset);
  std::memcpy(bytes + layout.titleOffset, title, sizeof title);
  std::memcpy(bytes + layout.parameterOffset, parameters, sizeof parameters);
  return true;
}

bool EncodeStreetFile(const char* headerText, const SegmentTable& segments, const NameTable& names,
                      const MapInfo& info, std::span<const AddressRecord> addresses, std::vector<uint8_t>& out) {
  const std::size_t head = static_cast<std::size_t>(StreetFileLayoutOf(segments, names).addressRecordsOffset);
  out.resize(head + addresses.size() * kAddressRecordSize);
  // The resize has already made enough room, so false here means parameters that cannot be stored.
  if (!EncodeStreetFileHead(headerText, segments, names, info, out)) {
    out.clear();
    return false;
  }
  EncodeAddressRecords(addresses, out.data() + head);
  return true;
}

namespace {

// The table records are the file's bytes on a little-endian machine, so a
// block is read straight into its table.
static_assert(sizeof(StreetSegment) == kSegmentRecordSize);
static_assert(sizeof(NameTable::entries) == std::size_t{kNameCapacity} * kNameEntrySize);

// Reads until `count` bytes have come or the source ends; -1 on failure.
int64_t ReadFully(ByteSource& in, uint8_t* buffer, int64_t count) {
  int64_t total = 0;
  while (total < count) {
    // A read may give fewer bytes than asked for, so each pass asks for the rest: after 60 of 100
    // bytes, the next read wants 40 at offset 60.
    int64_t got = in.Read(buffer + total, count - total);
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

// ok when all `count` bytes came, else the fault to report.
LoadResult ReadBlock(ByteSource& in, uint8_t* buffer, int64_t count) {
  int64_t got = ReadFully(in, buffer, count);
  if (got < 0) return LoadResult::readError;
  // A count of 0, as for an empty table, reads nothing and is ok.
  return got == count ? LoadResult::ok : LoadResult::shortBlock;
}

LoadResult ReadCountWord(ByteSource& in, int16_t& word) {
  uint8_t bytes[kCountWordSize];
  LoadResult result = ReadBlock(in, bytes, sizeof bytes);
  if (result == LoadResult::ok) word = GetInt16Le(bytes);
  return result;
}

}  // namespace

bool DecodeTitleBlock(const uint8_t (&block)[kBlockSize], char (&title)[kTitleSize]) {
  const char* text = reinterpret_cast<const char*>(block);
  // This check must come before the string_view is made, because its constructor searches for a
  // zero byte without any limit.
  if (std::memchr(text, '\0', kBlockSize) == nullptr) return false;
  std::string_view titleText(text);
  std::size_t cr = titleText.find('\r');
  if (cr != std::string_view::npos) titleText = titleText.substr(0, cr);
  CopyToField(titleText, title, sizeof title);
  return true;
}

bool ParseParameterBlock(const uint8_t (&block)[kBlockSize], MapInfo& info) {
  std::string_view text = FieldText(reinterpret_cast<const char*>(block), kBlockSize);
  std::size_t pos = 0;
  auto real = [&](double& value) {
    if (!ScanReal(text, pos, value)) return false;
    SkipWhitespace(text, pos);
    return true;
  };
  auto integer = [&](int16_t& value) {
    if (!ScanInt16(text, pos, value)) return false;
    SkipWhitespace(text, pos);
    return true;
  };
  // The order is that of the text, and && stops at the first value that fails: "1.0 5 6 0.25" sets
  // the scale, both boundaries and the travel cost, then gives false with the other fields
  // unchanged.
  return real(info.mileageScale) && integer(info.boundary1) && integer(info.boundary2) &&
         real(info.travelCost) && real(info.mileage) && real(info.speedHighway) &&
         real(info.speedSurface) && real(info.speedOther);
}

bool IsStreetHeaderText(std::string_view headerText) { return GetWord(headerText, 1, false) == "Street"; }

LoadResult LoadStreetFile(ByteSource& in, SegmentTable& segments, NameTable& names, MapInfo& info,
                          StreetFileLoad& load) {
  load = StreetFileLoad{};
  uint8_t block[kBlockSize];
  LoadResult result = ReadBlock(in, block, sizeof block);
  if (result != LoadResult::ok) return result;
  load.headerRead = true;
  std::string_view header = FieldText(reinterpret_cast<const char*>(block), kBlockSize);
  // The header text and version word are stored before they are judged, so the caller can show
  // them for a refused file as well.
  CopyToField(header, load.headerText, sizeof load.headerText);
  CopyToField(GetWord(header, 4, false), load.versionWord, sizeof load.versionWord);
  if (!IsStreetHeaderText(header)) return LoadResult::notStreetFile;
  std::string_view version = load.versionWord;
  if (version != "1.0" && version != "2.0") return LoadResult::badVersion;

  result = ReadCountWord(in, load.segmentCountWord);
  if (result != LoadResult::ok) return result;
  load.segmentCountRead = true;
  // The sum is an int, so a word of 32767 gives 32768 and is refused instead of wrapping. For
  // segments, -1 gives an empty table, 4000 the fullest one, and -2 or 4001 is out of range.
  const int segmentCount = load.segmentCountWord + 1;
  if (segmentCount < 0 || segmentCount > kSegmentCapacity) return LoadResult::countOutOfRange;
  result = ReadBlock(in, reinterpret_cast<uint8_t*>(segments.records), int64_t{segmentCount} * kSegmentRecordSize);
  if (result != LoadResult::ok) return result;
  if constexpr (std::endian::native != std::endian::little) {
    for (int i = 0; i < segmentCount; ++i) {
      uint8_t bytes[kSegmentRecordSize];
      // The record is both source and target here, so its file bytes are copied out before the
      // decoded fields replace them.
      std::memcpy(bytes, &segments.records[i], sizeof bytes);
      segments.records[i] = DecodeSegmentRecord(bytes);
    }
  }
  segments.lastSegment = load.segmentCountWord;

  result = ReadCountWord(in, load.nameCountWord);
  if (result != LoadResult::ok) return result;
  load.nameCountRead = true;
  const int nameCount = load.nameCountWord + 1;
  if (nameCount < 0 || nameCount > kNameCapacity) return LoadResult::countOutOfRange;
  result = ReadBlock(in, reinterpret_cast<uint8_t*>(names.entries), int64_t{nameCount} * kNameEntrySize);
  if (result != LoadResult::ok) return result;
  for (int i = 0; i < nameCount; ++i) {
    // A name without its zero byte would run on into the next entry when read as a string. The
    // entries are already in the table at this point, but lastName still has its old value.
    if (std::memchr(names.entries[i], '\0', kNameEntrySize) == nullptr) return LoadResult::missingZeroByte;
  }
  names.lastName = load.nameCountWord;

  // The block can be used again because what was needed of the header was copied into the load
  // result.
  result = ReadBlock(in, block, sizeof block);
  if (result != LoadResult::ok) return result;
  if (!DecodeTitleBlock(block, info.title)) return LoadResult::missingZeroByte;

  result = ReadBlock(in, block, sizeof block);
  if (result != LoadResult::ok) return result;
  // Both tables and the title have been replaced by now, so they hold the new file's data even
  // when this fails.
  if (!ParseParameterBlock(block, info)) return LoadResult::fewParameters;
  load.addressRecordsOffset = in.Position();
  return LoadResult::ok;
}

}  // namespace street
