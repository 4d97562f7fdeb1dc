#pragma once

#include <cstddef>

#include "common/street_tables.h"

namespace street {

inline constexpr int kMapInfoLineCount = 6;
// Room for three reals of the largest magnitude in "%.2lf" (313 characters
// each) and the label.
inline constexpr int kMapInfoLineSize = 1024;

// Line `line` (0 to 5) of the map information file as it stands in the
// file, ended by CR LF:
//   "%s" title, "%.2lf   (mileage scale) ", "%d %d  (boundaries) ",
//   "%.2lf   (travel cost  $/mile) ", "%.2lf   (mileage   mi/gal)",
//   "%.2lf %.2lf %.2lf  (speed: Highway, surface street, other) ".
// A LF inside the title becomes CR LF too. Gives the length, 0 for a line
// number outside 0 to 5.
std::size_t FormatMapInfoLine(const MapInfo& info, int line, char (&out)[kMapInfoLineSize]);

}  // namespace street
