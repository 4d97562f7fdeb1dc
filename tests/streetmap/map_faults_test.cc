// The faults of a map as a whole, found over the segment table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/check/map_faults.h"

namespace {

using streetmap::MapFault;
using streetmap::MapFaultKind;

// Coordinates stay int here so that a test can write sums and negations freely; Make narrows them
// to int16_t. Lines that give no nameIndex all use entry 0, which by itself can bring no repeated
// name.
struct Line {
  int x1, y1, x2, y2;
  int nameIndex = 0;
};

// The tables live on the heap, so Make can hand them back by moving two pointers. make_unique with
// no arguments value-initialises them.
struct Tables {
  std::unique_ptr<street::SegmentTable> segments = std::make_unique<street::SegmentTable>();
  std::unique_ptr<street::NameTable> names = std::make_unique<street::NameTable>();
};

Tables Make(const std::vector<Line>& lines, const std::vector<std::string>& names = {"A"}) {
  Tables tables;
  // The table keeps the index of the last segment, not a count. With no lines, size() - 1 wraps
  // around and the cast to int16_t brings it to -1, the mark of an empty table.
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
  // string::copy writes at most 29 characters and no terminator, so the end of the text rests on
  // what the entry held before.
  for (std::size_t n = 0; n < names.size(); ++n) names[n].copy(tables.names->entries[n], 29);
  return tables;
}

using Found = std::tuple<MapFaultKind, int, int, int>;  // kind, segment, other, end

// Flattens each fault into a tuple that gtest can compare. The vectors are compared element by
// element, so every test also checks the order of the faults. Where a field does not apply, other
// is -1 (zero length, dangling end) and end is 0.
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

// The point (10, 0) is shared. What is left is end 1 of segment 0 at (0, 0) and end 2 of segment 1
// at (20, 0).
TEST(MapFaults, TheEndsOfAChainDangle) {
  EXPECT_EQ(Faults(Make({{0, 0, 10, 0}, {10, 0, 20, 0}})),
            (std::vector<Found>{{kDangling, 0, -1, 1}, {kDangling, 1, -1, 2}}));
}

TEST(MapFaults, EndsMeetOnlyAtTheSamePoint) {
  // (1, 0) and (0, 1) are different points, and so are (-1, 0) and (0, -1).
  EXPECT_EQ(Faults(Make({{-1, 0, 1, 0}, {0, -1, 0, 1}, {1, 0, 0, 1}, {0, -1, -1, 0}})), std::vector<Found>{});
  // Segments 0 and 1 cross at (0, 0), where end 2 of segment 3 lies, but a crossing is no end, so
  // that end dangles. So does (0, -1), which only segment 1 reaches.
  EXPECT_EQ(Faults(Make({{-1, 0, 1, 0}, {0, 1, 0, -1}, {0, 1, 1, 0}, {-1, 0, 0, 0}})),
            (std::vector<Found>{{kDangling, 1, -1, 2}, {kDangling, 3, -1, 2}}));
}

TEST(MapFaults, AZeroLengthSegmentIsNoDanglingEnd) {
  EXPECT_EQ(Faults(Make({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}, {5, 5, 5, 5}})),
            (std::vector<Found>{{kZero, 3, -1, 0}}));
}

// Segment 2 equals both earlier ones and still names 0, not 1. The shared ends meet each other, so
// nothing dangles.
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

// Indexes -1 and 9 lie outside the two entries and are passed over. Segment 2 uses entry 1, which
// repeats entry 0: the fault holds the segment's number first and then the name entry's, since
// segment 0 does not use entry 0 at all.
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
  // Neighbours share the point (i + 1, -(i + 1)), so only the two outer ends of the chain are
  // free.
  for (int i = 0; i < street::kSegmentCapacity; ++i) lines.push_back({i, -i, i + 1, -(i + 1)});
  EXPECT_EQ(Faults(Make(lines)),
            (std::vector<Found>{{kDangling, 0, -1, 1}, {kDangling, street::kSegmentCapacity - 1, -1, 2}}));
}

// A full table whose points are spread over the whole plane (every bit of
// a coordinate differs somewhere), drawn from a pool small enough that
// many ends meet and some segments repeat, against the faults found by
// comparing every pair of segments.
TEST(MapFaults, AFullTableOfSpreadPointsAgreesWithEveryPairCompared) {
  // The fixed seed gives the same table at each run, so a failure can be repeated.
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> coordinate(-32768, 32767);
  std::vector<std::pair<int, int>> pool(2500);
  for (auto& point : pool) point = {coordinate(random), coordinate(random)};
  // Two opposite corners of the int16_t range, where a mistake with signs or with the joining of x
  // and y would show.
  pool[7] = {-32768, 32767};
  pool[8] = {32767, -32768};
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::vector<Line> lines;
  for (int i = 0; i < street::kSegmentCapacity; ++i) {
    const auto a = pool[pick(random)];
    const auto b = pool[pick(random)];
    lines.push_back({a.first, a.second, b.first, b.second});
  }
  lines[100] = lines[99];                                                      // the same
  lines[200] = {lines[50].x2, lines[50].y2, lines[50].x1, lines[50].y1};       // reversed
  lines[300] = {lines[300].x1, lines[300].y1, lines[300].x1, lines[300].y1};  // zero length

  // The expected faults are gathered in the order the finder must give: by segment, and within one
  // zero length, duplicate, then dangling ends 1 and 2.
  std::vector<Found> expected;
  auto same = [](int ax, int ay, int bx, int by) { return ax == bx && ay == by; };
  for (int i = 0; i < street::kSegmentCapacity; ++i) {
    const Line& s = lines[i];
    const bool zero = same(s.x1, s.y1, s.x2, s.y2);
    if (zero) expected.emplace_back(kZero, i, -1, 0);
    // Going up from 0 and stopping at the first match names the earliest equal segment, in either
    // direction.
    for (int j = 0; j < i; ++j) {
      const Line& t = lines[j];
      if ((same(s.x1, s.y1, t.x1, t.y1) && same(s.x2, s.y2, t.x2, t.y2)) ||
          (same(s.x1, s.y1, t.x2, t.y2) && same(s.x2, s.y2, t.x1, t.y1))) {
        expected.emplace_back(kDuplicate, i, j, 0);
        break;
      }
    }
    if (zero) continue;
    for (int end = 1; end <= 2; ++end) {
      const int x = end == 1 ? s.x1 : s.x2, y = end == 1 ? s.y1 : s.y2;
      bool meets = false;
      for (int j = 0; j < street::kSegmentCapacity && !meets; ++j) {
        const Line& t = lines[j];
        // A segment cannot meet itself, and one of zero length does not count as a neighbour: an
        // end that touches nothing else still dangles.
        if (j == i || same(t.x1, t.y1, t.x2, t.y2)) continue;
        meets = same(x, y, t.x1, t.y1) || same(x, y, t.x2, t.y2);
      }
      if (!meets) expected.emplace_back(kDangling, i, -1, end);
    }
  }
  // Guards the test itself: a table with hardly any faults would make the comparison below say
  // little.
  ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const Found& f) { return std::get<0>(f) == kDangling; }),
            100);
  ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const Found& f) { return std::get<0>(f) == kDuplicate; }),
            1);
  const Tables tables = Make(lines);
  EXPECT_EQ(Faults(tables), expected);
  // The callback form must hand over the same faults in the same order as the vector form.
  std::vector<Found> handed;
  streetmap::ForEachMapFault(*tables.segments, *tables.names, [&handed](const MapFault& f) {
    handed.emplace_back(f.kind, f.segment, f.other, f.end);
  });
  EXPECT_EQ(handed, expected);
}

}  // namespace
