// The quadtree split of a layer's lines into tiles, the runs of a map's
// segments, and the runs of tiles joined again across their edges.
#include "streetmap/tiles/road_join.h"
#include "streetmap/tiles/tile_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace streetmap {
namespace {

SourceFeature Line(const std::string& name, std::vector<Point> points) {
  SourceFeature feature;
  feature.values[static_cast<int>(FeatureRole::name)].kind = FieldValue::Kind::text;
  feature.values[static_cast<int>(FeatureRole::name)].text = name;
  feature.lines.push_back(std::move(points));
  return feature;
}

Box Square(double xMin, double yMin, double side) {
  Box box;
  box.Add(Point{xMin, yMin});
  box.Add(Point{xMin + side, yMin + side});
  return box;
}

TEST(TileSplit, TheFinestTransformPutsTheEdgesOnTheLastMapUnits) {
  // 655.34 m square: a hundredth of a metre a unit, the centre at (0, 0).
  const GeoTransform t = TileTransform(Square(1000, 2000, 655.34));
  EXPECT_DOUBLE_EQ(t.x0, 1327.67);
  EXPECT_DOUBLE_EQ(t.y0, 2327.67);
  EXPECT_DOUBLE_EQ(t.scale, 0.01);
}

TEST(TileSplit, AFewSegmentsStayOneTile) {
  const std::vector<SourceFeature> layer = {Line("Storgatan", {{0, 0}, {10, 5}, {20, 0}})};
  const SplitOutcome split = SplitIntoTiles(layer, Square(0, -10, 20));
  ASSERT_TRUE(split.ok) << split.refusal;
  ASSERT_EQ(split.tiles.size(), 1u);
  EXPECT_EQ(split.tiles[0].place, "q");
  EXPECT_EQ(split.tiles[0].segments, 2);
  EXPECT_EQ(split.tiles[0].names, 1);
}

TEST(TileSplit, ALineAcrossAnEdgeIsCutThereWithTheCutPointInBothTiles) {
  // Four segments each side of x = 50 in a square of 100; at most five a tile.
  std::vector<Point> points;
  for (int i = 0; i <= 8; ++i) points.push_back({5.0 + 11.25 * i, 20.0 + 0.1 * i});
  const std::vector<SourceFeature> layer = {Line("Ågatan", points)};
  const SplitOutcome split = SplitIntoTiles(layer, Square(0, 0, 100), TileLimits{5, 10});
  ASSERT_TRUE(split.ok) << split.refusal;
  ASSERT_EQ(split.tiles.size(), 2u);
  EXPECT_EQ(split.tiles[0].place, "q0");
  EXPECT_EQ(split.tiles[1].place, "q1");
  const std::vector<Point>& west = split.tiles[0].features[0].lines[0];
  const std::vector<Point>& east = split.tiles[1].features[0].lines[0];
  // 5 + 11.25 * 4 = 50: the vertex on the edge ends one and starts the other;
  // the five segments of each side of it stay four.
  ASSERT_EQ(west.size(), 5u);
  ASSERT_EQ(east.size(), 5u);
  EXPECT_EQ(west.back().x, 50.0);
  EXPECT_EQ(east.front().x, west.back().x);
  EXPECT_EQ(east.front().y, west.back().y);
}

TEST(TileSplit, ACutPointLiesOnAWholeMapUnitOfBothTiles) {
  // At most four segments a tile: the south-west quarter, with four more
  // in its north-west, is cut again; the east half is not. So the line
  // crosses x = 50 from q01 (25 wide) into q1 (50 wide).
  std::vector<SourceFeature> layer = {Line("Östra vägen", {{10, 10}, {20, 10.3}, {30, 10.7}, {60, 13.1}})};
  for (int i = 0; i < 4; ++i) layer.push_back(Line("Norra vägen " + std::to_string(i), {{10, 30.0 + i}, {20, 31.0 + i}}));
  const SplitOutcome split = SplitIntoTiles(layer, Square(0, 0, 100), TileLimits{4, 10});
  ASSERT_TRUE(split.ok) << split.refusal;
  const Tile* west = nullptr;
  const Tile* east = nullptr;
  for (const Tile& tile : split.tiles) {
    if (tile.place == "q01") west = &tile;
    if (tile.place == "q1") east = &tile;
  }
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  const Point end = west->features[0].lines[0].back();
  const Point start = east->features[0].lines[0].front();
  EXPECT_EQ(end.x, 50.0);
  EXPECT_EQ(start.x, 50.0);
  EXPECT_EQ(start.y, end.y);
  // The crossing at y = 10.7 + 2.4 * 20 / 30 = 12.3, moved onto the east
  // tile's grid (50 / 65534 a unit), which the west tile's holds.
  EXPECT_NEAR(end.y, 12.3, 50.0 / 65534 / 2 + 1e-9);
  for (const Tile* tile : {west, east}) {
    const double coordY = (end.y - tile->transform.y0) / tile->transform.scale;
    EXPECT_NEAR(coordY, std::round(coordY), 1e-6) << tile->place;
  }
}

TEST(TileSplit, ASegmentAlongAnEdgeIsInTheTileEastOfIt) {
  // Four segments, at most three a tile: cut at x = 50, where the line runs
  // along the cut for two segments; they go east, with the segment after.
  const std::vector<SourceFeature> layer = {Line("Kanalgatan", {{10, 20}, {50, 20}, {50, 30}, {50, 40}, {80, 40}})};
  const SplitOutcome split = SplitIntoTiles(layer, Square(0, 0, 100), TileLimits{3, 10});
  ASSERT_TRUE(split.ok) << split.refusal;
  ASSERT_EQ(split.tiles.size(), 2u);
  EXPECT_EQ(split.tiles[0].place, "q0");
  EXPECT_EQ(split.tiles[1].place, "q1");
  ASSERT_EQ(split.tiles[0].features[0].lines.size(), 1u);
  ASSERT_EQ(split.tiles[1].features[0].lines.size(), 1u);
  const std::vector<Point>& west = split.tiles[0].features[0].lines[0];
  const std::vector<Point>& east = split.tiles[1].features[0].lines[0];
  // The end on the edge, moved along it onto the grid the two halves
  // share: 50 / 65534 a unit from y = 25, where (20 - 25) / unit = -6553.4.
  const double onGrid = 25 - 6553 * 50.0 / 65534;
  ASSERT_EQ(west.size(), 2u);
  EXPECT_EQ(west[1].x, 50);
  EXPECT_DOUBLE_EQ(west[1].y, onGrid);
  ASSERT_EQ(east.size(), 4u);
  EXPECT_EQ(east[0].x, 50);
  EXPECT_EQ(east[0].y, west[1].y);
  EXPECT_EQ(east[2].y, 40);
  EXPECT_EQ(east[3].x, 80);
}

TEST(TileSplit, TooManyNamesSplitAsTooManySegmentsDo) {
  std::vector<SourceFeature> layer;
  for (int i = 0; i < 6; ++i) layer.push_back(Line("Gränd " + std::to_string(i), {{10.0 * i + 5, 5}, {10.0 * i + 6, 6}}));
  const SplitOutcome split = SplitIntoTiles(layer, Square(0, 0, 100), TileLimits{100, 5});
  ASSERT_TRUE(split.ok) << split.refusal;
  EXPECT_GT(split.tiles.size(), 1u);
  for (const Tile& tile : split.tiles) EXPECT_LE(tile.names, 5) << tile.place;
}

TEST(TileSplit, OnePointHoldingTooMuchIsRefusedWithItsPlace) {
  std::vector<SourceFeature> layer;
  for (int i = 0; i < 3; ++i) layer.push_back(Line("Trappan", {{1, 1}, {1.000001, 1.000001}}));
  const SplitOutcome split = SplitIntoTiles(layer, Square(0, 0, 100), TileLimits{2, 10});
  EXPECT_FALSE(split.ok);
  EXPECT_TRUE(split.tiles.empty());
  // 1 / 100 is 0.0000001010001111... in binary: at each of the 16 cuts the
  // point is in the south-west (0) or the north-east (3) quarter.
  EXPECT_EQ(split.refusal.rfind("tile q0000003030003333 (x 1..1, y 1..1) holds 3 segments and 1 names after 16 cuts", 0),
            0u)
      << split.refusal;
}

TEST(TileSplit, ATitleKeepsThePlaceAndCutsTheCity) {
  EXPECT_EQ(TileTitle("Göteborg", "q012", 95), "Göteborg q012");
  EXPECT_EQ(TileTitle("Stockholms innerstad", "q3", 15), "Stockholms i q3");
  EXPECT_EQ(TileTitle("Stockholms innerstad", "q3", 14), "Stockholms q3");  // no blank left at the cut
}

FeatureRecord Segment(int segment, Point from, Point to, int nameIndex, int classNumber = 7) {
  FeatureRecord record{};
  record.from = from;
  record.to = to;
  record.segment = segment;
  record.name = "Gata " + std::to_string(nameIndex);
  record.nameIndex = nameIndex;
  record.classNumber = classNumber;
  return record;
}

TEST(RoadJoin, ARunEndsWhereTheNameTheClassOrTheLineChanges) {
  const std::vector<FeatureRecord> segments = {
      Segment(0, {0, 0}, {1, 0}, 0),    Segment(1, {1, 0}, {2, 1}, 0),    Segment(2, {2, 1}, {3, 1}, 0),
      Segment(3, {3, 1}, {4, 1}, 1),                                         // another name entry
      Segment(4, {4, 1}, {5, 1}, 1, 3),                                      // another class
      Segment(5, {7, 7}, {8, 8}, 1, 3),                                      // a gap
  };
  const std::vector<FeatureRecord> runs = MergeRuns(segments);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].segments, "0-2");
  EXPECT_EQ(runs[0].line.size(), 4u);
  EXPECT_EQ(runs[0].line[2].x, 2);
  EXPECT_EQ(runs[0].to.x, 3);
  EXPECT_EQ(runs[1].segments, "3");
  EXPECT_EQ(runs[2].segments, "4");
  EXPECT_EQ(runs[3].segments, "5");
  EXPECT_EQ(runs[3].line.size(), 2u);
}

TEST(RoadJoin, RunsMeetingOnATileEdgeAreOneRoadAgain) {
  TileEntry west{"q0.str", Square(0, 0, 10), {5, 5, 10.0 / 65534}, 0, 0};
  TileEntry east{"q1.str", Square(10, 0, 10), {15, 5, 10.0 / 65534}, 0, 0};
  auto run = [](const char* tile, const char* segments, std::vector<Point> line, int classNumber = 7) {
    FeatureRecord record = Segment(0, line.front(), line.back(), 0, classNumber);
    record.line = line;
    record.tile = tile;
    record.segments = segments;
    return record;
  };
  const std::vector<FeatureRecord> runs = {
      run("q0.str", "q0.str:0-1", {{2, 3}, {6, 4}, {10, 4.5}}),
      run("q0.str", "q0.str:2", {{3, 8}, {4, 8}}),  // ends inside its tile
      run("q1.str", "q1.str:0", {{10, 4.5}, {14, 5}}),
      run("q1.str", "q1.str:1", {{4, 8}, {12, 8}}),                // starts where the inner one ends: not an edge
      run("q1.str", "q1.str:2", {{10, 2}, {13, 2}}, 3),           // meets the next only by another class
      run("q0.str", "q0.str:3", {{6, 2}, {10, 2}}),
  };
  const std::vector<FeatureRecord> roads = JoinAcrossTiles(runs, std::vector<TileEntry>{west, east});
  ASSERT_EQ(roads.size(), 5u);
  EXPECT_EQ(roads[0].segments, "q0.str:0-1,q1.str:0");
  EXPECT_EQ(roads[0].tile, "q0.str,q1.str");
  ASSERT_EQ(roads[0].line.size(), 4u);
  EXPECT_EQ(roads[0].line[3].x, 14);
  EXPECT_EQ(roads[0].to.x, 14);
  EXPECT_EQ(roads[1].segments, "q0.str:2");
  EXPECT_EQ(roads[2].segments, "q1.str:1");
  EXPECT_EQ(roads[3].segments, "q1.str:2");
  EXPECT_EQ(roads[4].segments, "q0.str:3");
}

TEST(RoadJoin, AListLongerThanItsFieldIsCutAfterAWholeEntryAndMarked) {
  struct Case {
    const char* list;
    std::size_t width;
    bool cut;
    const char* after;
  };
  const Case cases[] = {
      {"q01.str:0-40,q03.str:7-12", 25, false, "q01.str:0-40,q03.str:7-12"},
      {"q01.str:0-40,q03.str:7-12", 24, true, "q01.str:0-40,..."},
      {"q01.str:0-40,q03.str:7-12", 16, true, "q01.str:0-40,..."},
      {"q01.str:0-40,q03.str:7-12", 14, true, "q01.str:0-4..."},  // not one entry and the mark
      {"q01.str,q03.str,q12.str", 20, true, "q01.str,q03.str,..."},
  };
  for (const Case& c : cases) {
    std::string list = c.list;
    EXPECT_EQ(CutList(list, c.width), c.cut) << c.list << " " << c.width;
    EXPECT_EQ(list, c.after) << c.width;
    EXPECT_LE(list.size(), c.width);
  }
}

}  // namespace
}  // namespace streetmap
