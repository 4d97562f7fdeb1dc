#pragma once

#include <cstddef>
#include <cstdint>

#include "common/street_tables.h"

namespace street {

inline constexpr int kBlockSize = 100;  // header, title and parameter blocks
inline constexpr int kCountWordSize = 2;
inline constexpr int kParameterTextMaxLength = kBlockSize - 1;
inline constexpr int kTitleMaxStored = 80;  // what the map information reader keeps
inline constexpr char kStreetHeaderText[] = "Street File Version 2.0";

// The length of a street file without address records.
inline int64_t StreetFileLength(int segmentCount, int nameCount) {
  return 3 * kBlockSize + 2 * kCountWordSize + int64_t{kSegmentRecordSize} * segmentCount +
         int64_t{kNameEntrySize} * nameCount;
}

void EncodeSegmentRecord(const StreetSegment& segment, uint8_t* bytes);
StreetSegment DecodeSegmentRecord(const uint8_t* bytes);

// The header text, zero-filled to the end of the block.
void EncodeHeaderBlock(const char* headerText, uint8_t (&block)[kBlockSize]);

// Records 0 to lastSegment, 12 bytes each; gives the byte count.
std::size_t EncodeSegmentRecords(const SegmentTable& table, uint8_t* bytes);

// Entries 0 to lastName, 30 bytes each, as they stand in the table.
std::size_t EncodeNameEntries(const NameTable& table, uint8_t* bytes);

// The title up to its first CR, zero-filled to the end of the block.
void EncodeTitleBlock(const char* title, uint8_t (&block)[kBlockSize]);

// Formats "%lf %d %d %lf %lf %lf %lf %lf " over the block without clearing
// it first, so the bytes after the text's zero byte keep what they held.
// False, leaving the block alone, when a value is not finite or the text
// would not fit in 99 characters.
bool FormatParameterBlock(const MapInfo& info, uint8_t (&block)[kBlockSize]);

}  // namespace street
