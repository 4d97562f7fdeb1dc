#pragma once

#include <cstddef>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/file_system.h"
#include "common/street_tables.h"

namespace mapdump {

// Writes the lines of segments 0 to lastSegment to `out`. With `addresses`,
// record i of that file, read into `current`, gives line i its address
// part; an absent record gives none. False when a write fails.
bool WriteStreetLines(const street::SegmentTable& segments, const street::NameTable& names,
                      street::AddressFile* addresses, street::AddressRecord& current,
                      street::RandomAccess& out);

// The first writing phase: the street text file of that name from the
// tables, with the address parts from "mapdump.tmp" when they are wanted.
void WriteStreetText(const char* outputName);

}  // namespace mapdump
