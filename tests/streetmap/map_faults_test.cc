// The faults of a map as a whole, found over the segment table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/map_faults.h"

namespace {

using streetmap::MapFault;
using streetmap::MapFaultKind;

struct Line {
  int x1, y1, x2, y2;
  int nameIndex = 0;
};

struct Tables {
  std::unique_ptr<street::SegmentTable> segments = std::make_unique<street::SegmentTable>();
  std::unique_ptr<street::NameTable> names = std::make_unique<street::NameTable>();
};

Tables Make(const std::vector<Line>& lines, const std::vector<std::string>& names = {"A"}) {
  Tables tables;
  tables.segments->lastSegment = static_cast<int16_t>(lines.size() - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    street::StreetSegment& s = tables.segments->records[i];
    // The text's x1 y1 x2 y2 are coord1, coord2, coord3, coord4.
    s.coord1 = static_cast<int16_t>(lines[i].x1);
    s.coord2 = static_cast<int16_t>(lines[i].y1);
    s.coord3 = static_cast<int16_t>(lines[i].x2);
    s.coord4 = static_cast<int16_t>(lines[i].y2);
    s.nameIndex = static_cast<int16_t>(lines[i].nameIndex);
  }
  tables.names->lastName = static_cast<int16_t>(names.size() - 1);
  for (std::size_t n = 0; n < names.size(); ++n) names[n].copy(tables.names->entries[n], 29);
  return tables;
}

using Found = std::tuple<MapFaultKind, int, int, int>;  // kind, segment, other, end

std::vector<Found> Faults(const Tables& tables) {
  std::vector<Found> found;
  for (const MapFault& f : streetmap::FindMapFaults(*tables.segments, *tables.names)) {
    found.emplace_back(f.kind, f.segment, f.other, f.end);
  }
  return found;
}

constexpr auto kZero = MapFaultKind::zeroLength;
constexpr auto kDuplicate = MapFaultKind::duplicate;
constexpr auto kDangling = MapFaultKind::danglingEnd;
constexpr auto kRepeated = MapFaultKind::repeatedName;

TEST(MapFaults, AnEmptyMapHasNone) { EXPECT_EQ(Faults(Make({})), std::vector<Found>{}); }

TEST(MapFaults, ALoopHasNone) {
  EXPECT_EQ(Faults(Make({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}})), std::vector<Found>{});
}

TEST(MapFaults, TheEndsOfAChainDangle) {
  EXPECT_EQ(Faults(Make({{0, 0, 10, 0}, {10, 0, 20, 0}})),
            (std::vector<Found>{{kDangling, 0, -1, 1}, {kDangling, 1, -1, 2}}));
}

TEST(MapFaults, EndsMeetOnlyAtTheSamePoint) {
  // (1, 0) and (0, 1) are different points, and so are (-1, 0) and (0, -1).
  EXPECT_EQ(Faults(Make({{-1, 0, 1, 0}, {0, -1, 0, 1}, {1, 0, 0, 1}, {0, -1, -1, 0}})), std::vector<Found>{});
  EXPECT_EQ(Faults(Make({{-1, 0, 1, 0}, {0, 1, 0, -1}, {0, 1, 1, 0}, {-1, 0, 0, 0}})),
            (std::vector<Found>{{kDangling, 1, -1, 2}, {kDangling, 3, -1, 2}}));
}

TEST(MapFaults, AZeroLengthSegmentIsNoDanglingEnd) {
  EXPECT_EQ(Faults(Make({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}, {5, 5, 5, 5}})),
            (std::vector<Found>{{kZero, 3, -1, 0}}));
}

TEST(MapFaults, DuplicatesInEitherDirectionNameTheFirst) {
  EXPECT_EQ(Faults(Make({{0, 0, 10, 0}, {10, 0, 0, 0}, {0, 0, 10, 0}})),
            (std::vector<Found>{{kDuplicate, 1, 0, 0}, {kDuplicate, 2, 0, 0}}));
}

TEST(MapFaults, ARepeatedNameNamesTheLatestEqualEntry) {
  // Entries A B A A, one segment each, in a loop; entry 3 repeats entry 2.
  EXPECT_EQ(Faults(Make({{0, 0, 1, 0, 0}, {1, 0, 1, 1, 1}, {1, 1, 0, 1, 2}, {0, 1, 0, 0, 3}}, {"A", "B", "A", "A"})),
            (std::vector<Found>{{kRepeated, 2, 0, 0}, {kRepeated, 3, 2, 0}}));
  // Names that differ only in case, or in a trailing blank, are not equal.
  EXPECT_EQ(Faults(Make({{0, 0, 1, 0, 0}, {1, 0, 0, 0, 1}, {0, 0, 1, 0, 2}}, {"A", "a", "A "})),
            (std::vector<Found>{{kDuplicate, 1, 0, 0}, {kDuplicate, 2, 0, 0}}));
}

TEST(MapFaults, NameIndexesOutOfRangeAreLeftAlone) {
  EXPECT_EQ(Faults(Make({{0, 0, 1, 0, -1}, {1, 0, 1, 1, 9}, {1, 1, 0, 0, 1}}, {"A", "A"})),
            (std::vector<Found>{{kRepeated, 2, 0, 0}}));
}

TEST(MapFaults, InSegmentOrderThenByKind) {
  // Segment 1: a duplicate of 0 that is also of zero length.
  EXPECT_EQ(Faults(Make({{3, 3, 3, 3}, {3, 3, 3, 3}})),
            (std::vector<Found>{{kZero, 0, -1, 0}, {kZero, 1, -1, 0}, {kDuplicate, 1, 0, 0}}));
}

TEST(MapFaults, AFullTableOfOneChain) {
  std::vector<Line> lines;
  for (int i = 0; i < street::kSegmentCapacity; ++i) lines.push_back({i, -i, i + 1, -(i + 1)});
  EXPECT_EQ(Faults(Make(lines)),
            (std::vector<Found>{{kDangling, 0, -1, 1}, {kDangling, street::kSegmentCapacity - 1, -1, 2}}));
}

}  // namespace
