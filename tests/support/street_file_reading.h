#pragma once
// A street file that a command wrote, read back with the street file
// loader for the process tests: its segments and names as plain values.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"

namespace street_test {

struct ReadSegment {
  int x1, y1, x2, y2;  // coord1, coord2, coord3, coord4
  int name;            // the name entry
  int classNumber;
  int classLetter;     // 0, or 1 to 10 for a to j
};

struct ReadStreetFileResult {
  bool loaded = false;
  std::vector<ReadSegment> segments;
  std::vector<std::string> names;  // as stored, in the file's code page
  street::MapInfo info{};

  // The coordinates alone, x1 y1 x2 y2, in segment order.
  std::vector<std::array<int, 4>> Coordinates() const {
    std::vector<std::array<int, 4>> out;
    for (const ReadSegment& s : segments) out.push_back({s.x1, s.y1, s.x2, s.y2});
    return out;
  }
};

inline ReadStreetFileResult ReadStreetFileBytes(const std::string& bytes) {
  street::MemoryByteSource source(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  auto segments = std::make_unique<street::SegmentTable>();
  auto names = std::make_unique<street::NameTable>();
  street::StreetFileLoad load{};
  ReadStreetFileResult read;
  read.loaded = street::LoadStreetFile(source, *segments, *names, read.info, load) == street::LoadResult::ok;
  if (!read.loaded) return read;
  for (int i = 0; i <= segments->lastSegment; ++i) {
    const street::StreetSegment& s = segments->records[i];
    read.segments.push_back({s.coord1, s.coord2, s.coord3, s.coord4, s.nameIndex, street::ClassNumber(s.classBits),
                             street::ClassLetter(s.classBits)});
  }
  for (int i = 0; i <= names->lastName; ++i) read.names.emplace_back(names->entries[i]);
  return read;
}

}  // namespace street_test
