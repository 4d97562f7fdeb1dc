#pragma once

#include <cstddef>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/file_system.h"
#include "common/street_tables.h"

namespace mapdump {

// One street text line with its CR LF: a name of 30 characters, the
// address part and every LF of the name doubled still fit.
inline constexpr int kTextLineSize = 256;

// Line `index` of the street text file, ended by CR LF. The same nameIndex
// as the record before gives the ditto mark; otherwise an index outside the
// name table gives the empty name. With `address` the line carries the
// address part, unless the record holds no information.
std::size_t FormatStreetTextLine(const street::SegmentTable& segments, const street::NameTable& names,
                                 int index, const street::AddressRecord* address,
                                 char (&line)[kTextLineSize]);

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
