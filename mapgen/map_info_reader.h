#pragma once

#include "common/street_tables.h"
#include "mapgen/line_reader.h"

namespace mapgen {

// The line buffer: 198 characters, the LF and the zero byte.
inline constexpr int kInfoLineBufferSize = 200;

// Reads the six lines of an open map information file. A line that the
// file lacks counts as empty (0 for its values); only a failed read gives
// a line's defaults.
street::MapInfo ReadMapInfoLines(LineReader& reader);

// The map information phase: from the file named at the console, or the
// default values when it cannot be opened (an empty name included).
void ReadMapInfo();

}  // namespace mapgen
