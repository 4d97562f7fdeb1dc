#include "common/street_file_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {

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
  std::string_view text = FieldText(headerText, kBlockSize - 1);
  std::memcpy(block, text.data(), text.size());
}

std::size_t EncodeSegmentRecords(const SegmentTable& table, uint8_t* bytes) {
  int count = table.lastSegment + 1;
  if (count < 0) count = 0;
  if (count > kSegmentCapacity) count = kSegmentCapacity;
  for (int i = 0; i < count; ++i) EncodeSegmentRecord(table.records[i], bytes + i * kSegmentRecordSize);
  return static_cast<std::size_t>(count) * kSegmentRecordSize;
}

std::size_t EncodeNameEntries(const NameTable& table, uint8_t* bytes) {
  int count = table.lastName + 1;
  if (count < 0) count = 0;
  if (count > kNameCapacity) count = kNameCapacity;
  std::size_t size = static_cast<std::size_t>(count) * kNameEntrySize;
  std::memcpy(bytes, table.entries, size);
  return size;
}

void EncodeTitleBlock(const char* title, uint8_t (&block)[kBlockSize]) {
  std::memset(block, 0, sizeof block);
  std::string_view text = FieldText(title, kTitleMaxLength);
  std::size_t cr = text.find('\r');
  if (cr != std::string_view::npos) text = text.substr(0, cr);
  std::memcpy(block, text.data(), text.size());
}

bool FormatParameterBlock(const MapInfo& info, uint8_t (&block)[kBlockSize]) {
  const double reals[] = {info.mileageScale, info.travelCost,   info.mileage,
                          info.speedHighway, info.speedSurface, info.speedOther};
  for (double value : reals) {
    if (!std::isfinite(value)) return false;
  }
  char text[512];
  int length = std::snprintf(text, sizeof text, "%lf %d %d %lf %lf %lf %lf %lf ",
                             info.mileageScale, info.boundary1, info.boundary2, info.travelCost,
                             info.mileage, info.speedHighway, info.speedSurface, info.speedOther);
  if (length < 0 || length > kParameterTextMaxLength) return false;
  std::memcpy(block, text, static_cast<std::size_t>(length) + 1);
  return true;
}

namespace {

// The larger table block: 4001 records of 12 bytes (1501 entries of 30 fit too).
uint8_t tableBytes[kSegmentCapacity * kSegmentRecordSize];
static_assert(sizeof tableBytes >= std::size_t{kNameCapacity} * kNameEntrySize);

// Reads until `count` bytes have come or the source ends; -1 on failure.
int64_t ReadFully(ByteSource& in, uint8_t* buffer, int64_t count) {
  int64_t total = 0;
  while (total < count) {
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
  return got == count ? LoadResult::ok : LoadResult::shortBlock;
}

LoadResult ReadCountWord(ByteSource& in, int16_t& word) {
  uint8_t bytes[kCountWordSize];
  LoadResult result = ReadBlock(in, bytes, sizeof bytes);
  if (result == LoadResult::ok) word = GetInt16Le(bytes);
  return result;
}

void CopyText(std::string_view text, char* field, std::size_t size) {
  std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), length);
}

}  // namespace

bool DecodeTitleBlock(const uint8_t (&block)[kBlockSize], char (&title)[kTitleSize]) {
  const char* text = reinterpret_cast<const char*>(block);
  if (std::memchr(text, '\0', kBlockSize) == nullptr) return false;
  std::string_view titleText(text);
  std::size_t cr = titleText.find('\r');
  if (cr != std::string_view::npos) titleText = titleText.substr(0, cr);
  CopyText(titleText, title, sizeof title);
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
  return real(info.mileageScale) && integer(info.boundary1) && integer(info.boundary2) &&
         real(info.travelCost) && real(info.mileage) && real(info.speedHighway) &&
         real(info.speedSurface) && real(info.speedOther);
}

LoadResult LoadStreetFile(ByteSource& in, SegmentTable& segments, NameTable& names, MapInfo& info,
                          StreetFileLoad& load) {
  load = StreetFileLoad{};
  uint8_t block[kBlockSize];
  LoadResult result = ReadBlock(in, block, sizeof block);
  if (result != LoadResult::ok) return result;
  load.headerRead = true;
  std::string_view header = FieldText(reinterpret_cast<const char*>(block), kBlockSize);
  CopyText(header, load.headerText, sizeof load.headerText);
  CopyText(GetWord(header, 4, false), load.versionWord, sizeof load.versionWord);
  if (GetWord(header, 1, false) != "Street") return LoadResult::notStreetFile;
  std::string_view version = load.versionWord;
  if (version != "1.0" && version != "2.0") return LoadResult::badVersion;

  result = ReadCountWord(in, load.segmentCountWord);
  if (result != LoadResult::ok) return result;
  load.segmentCountRead = true;
  const int segmentCount = load.segmentCountWord + 1;
  if (segmentCount < 0 || segmentCount > kSegmentCapacity) return LoadResult::countOutOfRange;
  result = ReadBlock(in, tableBytes, int64_t{segmentCount} * kSegmentRecordSize);
  if (result != LoadResult::ok) return result;
  for (int i = 0; i < segmentCount; ++i) {
    segments.records[i] = DecodeSegmentRecord(tableBytes + i * kSegmentRecordSize);
  }
  segments.lastSegment = load.segmentCountWord;

  result = ReadCountWord(in, load.nameCountWord);
  if (result != LoadResult::ok) return result;
  load.nameCountRead = true;
  const int nameCount = load.nameCountWord + 1;
  if (nameCount < 0 || nameCount > kNameCapacity) return LoadResult::countOutOfRange;
  result = ReadBlock(in, tableBytes, int64_t{nameCount} * kNameEntrySize);
  if (result != LoadResult::ok) return result;
  for (int i = 0; i < nameCount; ++i) {
    const uint8_t* entry = tableBytes + i * kNameEntrySize;
    if (std::memchr(entry, '\0', kNameEntrySize) == nullptr) return LoadResult::missingZeroByte;
    std::memcpy(names.entries[i], entry, kNameEntrySize);
  }
  names.lastName = load.nameCountWord;

  result = ReadBlock(in, block, sizeof block);
  if (result != LoadResult::ok) return result;
  if (!DecodeTitleBlock(block, info.title)) return LoadResult::missingZeroByte;

  result = ReadBlock(in, block, sizeof block);
  if (result != LoadResult::ok) return result;
  if (!ParseParameterBlock(block, info)) return LoadResult::fewParameters;
  load.addressRecordsOffset = in.Position();
  return LoadResult::ok;
}

}  // namespace street
