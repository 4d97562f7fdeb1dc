#pragma once
// What `streetmap info` tells of a map: the version of a street file,
// counts, the bounding box of the coordinates, title, the eight parameters,
// the address records of a street file's tail or the address parts of a
// street text, and the classes in use; as text or as JSON, the title
// in UTF-8 from the map's code page.

#include <array>
#include <string>

#include "common/street_tables.h"
#include "streetmap/io/code_page.h"
#include "streetmap/check/street_map.h"

namespace streetmap {

struct MapSummary {
  bool streetText = false;  // the map of a street text file, not a street file
  std::string version;      // of a street file: word 4 of the header text
  int segments = 0;
  int names = 0;
  bool hasBox = false;  // false for a map without segments
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string title;  // UTF-8
  street::MapInfo info{};
  long long tailBytes = 0;  // of a street file: the bytes behind the parameter block
  int addressSegments = 0;  // of a street text: the segments whose address part holds information
  // Segments by class number and letter code (0: none; codes 11 to 15,
  // which mapdump writes as no letter, count as 0).
  std::array<std::array<int, 11>, 128> classCounts{};
};

// A map read from a street file of `fileSize` bytes, or from a street text
// file (whose size does not count).
MapSummary SummarizeMap(const StreetMap& map, long long fileSize, const CodePage& codePage);

// The class word as the street text writer puts it: the number and, for
// letter codes 1 to 10, the letter a to j ("4", "4b").
std::string ClassWord(int number, int letter);

// "key: value" lines.
std::string SummaryText(const MapSummary& summary);
// One JSON object, valid UTF-8.
std::string SummaryJson(const MapSummary& summary);

}  // namespace streetmap
