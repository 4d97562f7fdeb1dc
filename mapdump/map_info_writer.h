#pragma once

#include "common/file_system.h"
#include "common/street_tables.h"

namespace mapdump {

// Writes the six lines of the map information file to `out`, each with
// one write. False when a write fails; the lines before it stay.
bool WriteMapInfoLines(const street::MapInfo& info, street::RandomAccess& out);

// The last writing phase: the map information file of that name.
void WriteMapInfo(const char* outputName);

}  // namespace mapdump
