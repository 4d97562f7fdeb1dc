#pragma once

// Records of the in-memory tables, for the tests that fill them by hand.

#include <cstdint>

#include "common/street_tables.h"

namespace street_test {

// A segment of the tables from the words of its street text line.
inline street::StreetSegment Segment(int x1, int y1, int x2, int y2, int nameIndex, int classBits) {
  street::StreetSegment segment{};
  segment.coord1 = static_cast<int16_t>(x1);
  segment.coord2 = static_cast<int16_t>(y1);
  segment.coord3 = static_cast<int16_t>(x2);
  segment.coord4 = static_cast<int16_t>(y2);
  segment.nameIndex = static_cast<int16_t>(nameIndex);
  segment.classBits = static_cast<uint16_t>(classBits);
  return segment;
}

}  // namespace street_test
