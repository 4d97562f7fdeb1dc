#include "common/street_file_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/byte_order.h"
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

}  // namespace street
