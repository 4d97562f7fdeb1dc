#pragma once
// The faults of a map as a whole that a map maintainer wants to see:
// found over the segment table in about linear time (sorts by whole-number
// keys, tables at most half full), never by comparing every pair.

#include <functional>
#include <vector>

#include "common/street_tables.h"

namespace streetmap {

enum class MapFaultKind {
  zeroLength,      // both end points the same
  duplicate,       // the same segment as an earlier one (`other`), either direction
  danglingEnd,     // an end point (`end` 1 or 2) that meets no other segment
  repeatedName,    // a name entry equal to an earlier one (`other`: the latest such entry);
                   // when the segment before uses `other`, a ditto mark would have saved it
};

struct MapFault {
  MapFaultKind kind;
  int segment;     // the segment (for repeatedName: the first segment using the entry;
                   // an entry no segment uses is not reported)
  int other = -1;  // the earlier segment or name entry it repeats
  int end = 0;     // 1: (x1, y1), 2: (x2, y2), for danglingEnd
};

// In segment order, then by kind.
std::vector<MapFault> FindMapFaults(const street::SegmentTable& segments,
                                    const street::NameTable& names);

// The same faults in the same order, each handed to `take` as it comes,
// with no list of them all (a map may have thousands).
void ForEachMapFault(const street::SegmentTable& segments, const street::NameTable& names,
                     const std::function<void(const MapFault&)>& take);

}  // namespace streetmap
