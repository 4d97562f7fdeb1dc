/*
 * Builds StreetMap values in memory, without running a program or reading a file. FixtureMap takes
 * finished numbers and names, while MapOfStreetText starts from an empty FixtureMap and appends
 * what the line parser returns, so both begin with zeroed tables and the default map information.
 * In both, lastSegment and lastName hold the index of the last used entry, not a count, and -1
 * stands for an empty table. The text path alone also sets the source and fills the address and
 * line number lists.
 */
#pragma once
// Small maps built in memory for the drawing tests.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "streetmap/check/street_map.h"

namespace street_test {

struct FixtureSegment {
  int x1, y1, x2, y2;
  int classNumber;
  int nameIndex;
};

inline streetmap::StreetMap FixtureMap(const std::vector<FixtureSegment>& segments,
                                       const std::vector<std::string>& names) {
  streetmap::StreetMap map;
  map.segments = std::make_unique<street::SegmentTable>();
  map.names = std::make_unique<street::NameTable>();
  std::memset(map.segments.get(), 0, sizeof *map.segments);
  std::memset(map.names.get(), 0, sizeof *map.names);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    street::StreetSegment& s = map.segments->records[i];
    s.coord1 = static_cast<int16_t>(segments[i].x1);
    s.coord2 = static_cast<int16_t>(segments[i].y1);
    s.coord3 = static_cast<int16_t>(segments[i].x2);
    s.coord4 = static_cast<int16_t>(segments[i].y2);
    s.nameIndex = static_cast<int16_t>(segments[i].nameIndex);
    s.classBits = street::StoreClass(0, segments[i].classNumber, 0);
  }
  map.segments->lastSegment = static_cast<int16_t>(segments.size()) - 1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::strncpy(map.names->entries[i], names[i].c_str(), street::kNameMaxLength);
  }
  map.names->lastName = static_cast<int16_t>(names.size()) - 1;
  map.info = street::DefaultMapInfo();
  return map;
}

// A street text read line by line with the line parser of common/: enough
// for maps whose every line is good, such as the largest map.
inline streetmap::StreetMap MapOfStreetText(const std::string& text) {
  streetmap::StreetMap map = FixtureMap({}, {});
  map.source = streetmap::MapSourceKind::streetText;
  int classNumber = 0;
  int line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last piece without a newline is left out.
    if (end == std::string::npos) break;
    std::string copy = text.substr(start, end - start + 1);
    start = end + 1;
    ++line;
    street::StreetLine parsed{};
    if (street::ParseStreetLine(copy.data(), classNumber, parsed) != street::LineError::none) continue;
    const int index = map.segments->lastSegment + 1;
    if (index >= street::kSegmentCapacity) break;
    street::StreetSegment segment = parsed.segment;
    if (!parsed.ditto) {
      const int entry = map.names->lastName + 1;
      if (entry >= street::kNameCapacity) break;
      std::memcpy(map.names->entries[entry], parsed.name.data(),
                  std::min<std::size_t>(parsed.name.size(), street::kNameMaxLength));
      map.names->lastName = static_cast<int16_t>(entry);
    }
    // A ditto line adds no name and shares the index of the latest one; before any name is stored,
    // where lastName is -1, the index is 0.
    segment.nameIndex = map.names->lastName < 0 ? 0 : map.names->lastName;
    map.segments->records[index] = segment;
    map.segments->lastSegment = static_cast<int16_t>(index);
    map.addresses.push_back(parsed.address);
    map.lineNumbers.push_back(line);
  }
  return map;
}

}  // namespace street_test
