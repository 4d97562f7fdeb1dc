#pragma once
// The street text file as mapgen reads it, read on past refused lines:
// each line mapgen refuses is an error, each change or loss it makes
// without a word a warning, with the line and column where it stands.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/street_text_codec.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"

namespace streetmap {

// The 1-based columns of a segment's four coordinates (x1 y1 x2 y2), its
// name, and its first address number and zip code (0 without an address
// part) in its line, so that a whole-map fault points at its place.
// A byte each: a line is at most kStreetLineBufferSize bytes.
struct SegmentColumns {
  uint8_t coordinate[4];
  uint8_t name;
  uint8_t address;
  uint8_t zipCode;
};
static_assert(street::kStreetLineBufferSize <= 255);

// Fills the map's tables, address records and line numbers as mapgen's
// reader fills them from the same bytes, up to its limits; refused lines
// are left out. `columns` gets one entry per segment. Lines past a limit
// are reported once, at the first of them, as `cut` says.
void CheckStreetText(std::string_view text, const std::string& fileName, StreetMap& map,
                     std::vector<SegmentColumns>& columns, DiagnosticList& report,
                     LimitCut cut = LimitCut::refuse);

}  // namespace streetmap
