// The street tables: the map in memory (segment records, name entries,
// map information) and the packing of a segment's class.
#pragma once

#include <cstdint>

namespace street {

inline constexpr int kSegmentCapacity = 4001;
inline constexpr int kNameCapacity = 1501;
inline constexpr int kSegmentRecordSize = 12;
inline constexpr int kNameEntrySize = 30;
inline constexpr int kNameMaxLength = kNameEntrySize - 1;
inline constexpr int kTitleSize = 96;  // 95 characters and the zero byte
inline constexpr int kTitleMaxLength = kTitleSize - 1;
inline constexpr int kTitleMaxStored = 80;  // what the map information reader keeps of a title
inline constexpr int kClassNumberMax = 0x7F;  // the 7 bits 0-6 of a segment's class

// One street segment, from the end point (x1, y1) to (x2, y2). A street
// text line gives the four words x1 y1 x2 y2 (the example map's MAIN ST,
// 120 340 180 340, runs along x); the fields are named after their place
// in the line, and the record keeps them in the order x1, x2, y1, y2:
//   coord1 = x1, coord2 = y1, coord3 = x2, coord4 = y2.
struct StreetSegment {
  int16_t coord1;  // x1, record offset 0
  int16_t coord3;  // x2, record offset 2
  int16_t coord2;  // y1, record offset 4
  int16_t coord4;  // y2, record offset 6
  int16_t nameIndex;
  uint16_t classBits;  // bits 0-6 class number, bits 8-11 letter code
};

// Count words store the last index in use, so an empty table is -1.
struct SegmentTable {
  StreetSegment records[kSegmentCapacity];
  int16_t lastSegment;
};

struct NameTable {
  char entries[kNameCapacity][kNameEntrySize];
  int16_t lastName;
};

struct MapInfo {
  char title[kTitleSize];
  double mileageScale;
  int16_t boundary1;
  int16_t boundary2;
  double travelCost;   // dollars per mile
  double mileage;      // miles per gallon
  double speedHighway;
  double speedSurface;
  double speedOther;
};

inline int ClassNumber(uint16_t classBits) { return classBits & 0x7F; }
inline int ClassLetter(uint16_t classBits) { return (classBits >> 8) & 0xF; }

// Replaces bits 0-6 with the low 7 bits of the number and bits 8-11 with
// the low 4 bits of the letter code; every other bit keeps its value.
inline uint16_t StoreClass(uint16_t classBits, int classNumber, int classLetter) {
  unsigned bits = classBits & ~0x0F7Fu;
  bits |= static_cast<unsigned>(classNumber) & 0x7Fu;
  bits |= (static_cast<unsigned>(classLetter) & 0xFu) << 8;
  return static_cast<uint16_t>(bits);
}

// The values used when there is no map information file.
MapInfo DefaultMapInfo();

}  // namespace street
