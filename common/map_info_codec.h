// The map information text: its six lines read into a MapInfo and written
// from one. Pure code over texts; the caller owns any file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/line_reader.h"
#include "common/street_tables.h"

namespace street {

inline constexpr int kMapInfoLineCount = 6;
// The reading side's line buffer: 198 characters, the LF and the zero
// byte. A longer line is read as its first 199 bytes.
inline constexpr int kMapInfoReadLineSize = 200;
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

// The whole map information file as mapdump writes it (the six lines),
// appended to `out`.
void FormatMapInfoText(const MapInfo& info, std::string& out);

// The reading side.

// Sets the fields of line `line` (0 to 5) from its text as the line reader
// hands it out, line end included; the text ends at its first zero byte.
// Line 0: the title up to its first CR or LF, at most 80 characters.
// Lines 1, 3, 4: the real at the start, 0 when there is none. Line 2: two
// integers, 0 for each one missing. Line 5: three reals, 0 for each one
// missing. Another line number changes nothing.
void ParseMapInfoLine(int line, std::string_view text, MapInfo& info);

// The six lines from an attached reader, each read into a buffer of
// kMapInfoReadLineSize bytes: a line that the text lacks counts as empty
// (an empty title, 0 for its values); only a failed read keeps the
// line's defaults (DefaultMapInfo).
MapInfo ReadMapInfoLines(LineReader& reader);

// The same over a whole map information file in memory.
MapInfo ParseMapInfoText(std::span<const uint8_t> bytes);

}  // namespace street
