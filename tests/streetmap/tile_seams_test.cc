// Where the tiles of a directory meet, and several maps drawn as one.
#include "streetmap/tiles/tile_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streetmap/draw/map_drawing.h"
#include "streetmap/draw_fixture.h"

namespace streetmap {
namespace {

// Two tiles side by side along x = 320000 in metres: the west one on a
// grid of 1/32 m, the east one of 1/8 m.
SeamTile West(std::vector<Point> ends) {
  return SeamTile{Box{319000, 6399000, 320000, 6400000, false}, 0.03125, std::move(ends)};
}
SeamTile East(std::vector<Point> ends) {
  return SeamTile{Box{320000, 6399000, 321000, 6400000, false}, 0.125, std::move(ends)};
}

struct SeamCase {
  const char* label;
  Point westEnd;         // the second end of the west tile's one segment
  Point eastEnd;         // the first end of the east tile's one segment
  bool seamEnd;          // the west end is a seam end
  bool meets;
};

void PrintTo(const SeamCase& c, std::ostream* out) { *out << c.label; }

class SeamEnds : public ::testing::TestWithParam<SeamCase> {};

TEST_P(SeamEnds, OfTheWestTile) {
  const SeamCase& c = GetParam();
  const std::vector<SeamTile> tiles = {West({{319500, 6399500}, c.westEnd}),
                                       East({c.eastEnd, {320500, 6399500}})};
  std::vector<SeamEnd> west;
  for (const SeamEnd& seam : FindSeamEnds(tiles)) {
    if (seam.tile == 0) west.push_back(seam);
  }
  if (!c.seamEnd) {
    EXPECT_TRUE(west.empty());
    return;
  }
  ASSERT_EQ(west.size(), 1u);
  EXPECT_EQ(west[0].segment, 0);
  EXPECT_EQ(west[0].end, 2);
  EXPECT_EQ(west[0].neighbour, 1);
  EXPECT_EQ(west[0].Meets(), c.meets);
  if (c.meets) {
    EXPECT_EQ(west[0].metSegment, 0);
    EXPECT_EQ(west[0].metEnd, 1);
    EXPECT_EQ(west[0].metAt.y, c.eastEnd.y);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, SeamEnds,
    ::testing::Values(
        SeamCase{"SamePlace", {320000, 6399723.5}, {320000, 6399723.5}, true, true},
        // Each rounded to its own grid: 0.1 m apart, within the east tile's 1/8 m.
        SeamCase{"WithinTheCoarserGrid", {320000, 6399723.4375}, {320000, 6399723.5}, true, true},
        SeamCase{"OneGridStepOffTheEdge", {319999.96875, 6399723.5}, {320000, 6399723.5}, true, true},
        SeamCase{"PastTheCoarserGrid", {320000, 6399723.25}, {320000, 6399723.5}, true, false},
        SeamCase{"MovedAlongTheEdge", {320000, 6399728.5}, {320000, 6399723.5}, true, false},
        // 5 m inside its tile: an end that meets nothing, not a seam end.
        SeamCase{"InsideTheTile", {319995, 6399723.5}, {320000, 6399723.5}, false, false}));

// The edge of the whole set has no tile beyond: an end there is no seam
// end, nor is one that meets another segment of its own tile.
TEST(SeamEnds, OnlyWhereAnotherTileTouchesAndNothingOfItsOwnTileMeets) {
  const std::vector<SeamTile> tiles = {
      West({{319000, 6399500}, {319500, 6399500},        // west end on the set's edge
            {319500, 6399500}, {320000, 6399600},        // meets the third segment on the seam
            {320000, 6399600}, {319800, 6399800}}),
      East({{320500, 6399500}, {321000, 6399500}})};
  EXPECT_TRUE(FindSeamEnds(tiles).empty());
}

// At a corner of four tiles an end meets when it meets an end of any.
TEST(SeamEnds, AtACornerAnyNeighbourMeets) {
  const std::vector<SeamTile> tiles = {
      West({{319500, 6399500}, {320000, 6400000}}),
      East({{320500, 6399500}, {320600, 6399500}}),
      SeamTile{Box{319000, 6400000, 320000, 6401000, false}, 0.0625, {{319500, 6400500}, {320000, 6400000}}},
      SeamTile{Box{320000, 6400000, 321000, 6401000, false}, 0.0625, {{320000, 6400000}, {320500, 6400500}}}};
  const std::vector<SeamEnd> seams = FindSeamEnds(tiles);
  ASSERT_EQ(seams.size(), 3u);
  for (const SeamEnd& seam : seams) EXPECT_TRUE(seam.Meets()) << "tile " << seam.tile;
}

// DONATIONSGATAN in two maps, 60 m in each, placed end to end at one
// point of the world: 120 m in 160 pixels, so that neither piece alone (80
// pixels) is long enough for its label, the two as one run are, and the
// label is placed once.
TEST(MapPartsDrawing, AStreetInTwoPartsIsLabelledAsOneRun) {
  const std::string name = "DONATIONSGATAN";
  const StreetMap west = street_test::FixtureMap({{-960, 0, 0, 0, 4, 0}}, {name});
  const StreetMap east = street_test::FixtureMap({{0, 0, 480, 0, 4, 0}}, {name});
  MapTexts texts;
  texts.names = {name};
  std::vector<MapPart> parts(2);
  parts[0].map = &west;
  parts[0].texts = &texts;
  parts[0].ends = {{319940, 6399500}, {320000, 6399500}};
  parts[0].resolution = 0.0625;
  parts[1].map = &east;
  parts[1].texts = &texts;
  parts[1].ends = {{320000, 6399500}, {320060, 6399500}};
  parts[1].resolution = 0.125;
  DrawOptions options;
  options.width = 160 + 2 * kMargin;
  options.height = 200;
  Drawing drawing;
  std::string error;
  ASSERT_TRUE(DrawMaps(parts, "G\xC3\xB6teborg", PictureFormat::recording, options, drawing, error)) << error;
  EXPECT_DOUBLE_EQ(drawing.frame.scale, 160.0 / 120);
  ASSERT_EQ(drawing.labels.size(), 1u);
  EXPECT_EQ(drawing.labels[0].outcome, LabelOutcome::placed);
  EXPECT_NEAR(drawing.labels[0].stretchLength, 160, 1e-6);
  EXPECT_GT(drawing.labels[0].width, 80);

  // Apart by a metre, they are two runs, and neither has room.
  parts[1].ends = {{320001, 6399500}, {320060, 6399500}};
  ASSERT_TRUE(DrawMaps(parts, "G\xC3\xB6teborg", PictureFormat::recording, options, drawing, error)) << error;
  ASSERT_EQ(drawing.labels.size(), 2u);
  for (const LabelPlacement& label : drawing.labels) EXPECT_EQ(label.outcome, LabelOutcome::noRoom);
}

}  // namespace
}  // namespace streetmap
