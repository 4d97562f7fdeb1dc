#include "streetmap/draw/label_placer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace streetmap {
namespace {

// 6 pixels a byte at size 10, as tall as the size.
TextExtent FakeMeasure(const std::string& text, double size) {
  return TextExtent{6.0 * size / 10 * static_cast<double>(text.size()), size};
}

double SizeOfClass(int c) { return c < 10 ? 14.0 : 10.0; }

// A segment whose picture coordinates are its map coordinates, y down.
LabelSegment Seg(int segment, int nameId, int classNumber, int x1, int y1, int x2, int y2) {
  return LabelSegment{segment, nameId, classNumber, x1, y1, x2, y2, double(x1), double(y1), double(x2), double(y2)};
}

std::vector<LabelPlacement> Place(const std::vector<LabelSegment>& segments, const std::vector<std::string>& texts) {
  return PlaceLabels(segments, texts, SizeOfClass, FakeMeasure);
}

TEST(LabelPlacer, StraightRunGetsOneLabelCentredOnItsWholeLength) {
  // Three segments of one street in a line, given out of order, and one
  // turning off at the end: the label goes along the 300-pixel stretch.
  const auto labels = Place({Seg(0, 0, 12, 100, 50, 200, 50), Seg(1, 0, 12, 0, 50, 100, 50),
                             Seg(2, 0, 12, 300, 50, 200, 50), Seg(3, 0, 12, 300, 50, 300, 0)},
                            {"MAIN ST"});
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].outcome, LabelOutcome::placed);
  EXPECT_DOUBLE_EQ(labels[0].stretchLength, 300.0);
  EXPECT_NEAR(labels[0].centre.x, 150.0, 1e-9);
  EXPECT_NEAR(labels[0].centre.y, 50.0, 1e-9);
  EXPECT_NEAR(labels[0].angle, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(labels[0].size, 10.0);
  EXPECT_DOUBLE_EQ(labels[0].width, 7 * 6.0 + 4);  // two pixels of room either side
  EXPECT_DOUBLE_EQ(labels[0].height, 10.0);
}

TEST(LabelPlacer, LabelsNeverReadUpsideDown) {
  struct Case {
    int x1, y1, x2, y2;
    double angle;  // degrees, picture y down
  };
  const Case cases[] = {
      {0, 0, 200, 0, 0},     {200, 0, 0, 0, 0},       // west to east either way
      {0, 0, 0, 200, -90},   {0, 200, 0, 0, -90},     // vertical: reads upwards
      {0, 0, 200, 200, 45},  {200, 200, 0, 0, 45},    // falling to the right
      {0, 200, 200, 0, -45}, {200, 0, 0, 200, -45},   // rising to the right
  };
  for (const Case& c : cases) {
    const auto labels = Place({Seg(0, 0, 1, c.x1, c.y1, c.x2, c.y2)}, {"OAK"});
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NEAR(labels[0].angle * 180 / M_PI, c.angle, 1e-9) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // The text's up direction points up the picture (or sideways for a vertical street).
    EXPECT_GE(std::cos(labels[0].angle), -1e-12);
  }
}

TEST(LabelPlacer, EachConnectedRunIsLabelledOnce) {
  // ELM ST in two pieces that do not meet, and OAK AVE meeting ELM ST's
  // end: a name's runs are told apart by meeting points of that name only.
  const auto labels = Place({Seg(0, 0, 5, 0, 0, 200, 0), Seg(1, 0, 5, 200, 0, 200, 200),
                             Seg(2, 0, 5, 600, 0, 800, 0), Seg(3, 1, 5, 200, 200, 500, 200)},
                            {"ELM ST", "OAK AVE"});
  ASSERT_EQ(labels.size(), 3u);
  int elm = 0, oak = 0;
  for (const auto& label : labels) {
    EXPECT_EQ(label.outcome, LabelOutcome::placed);
    (label.nameId == 0 ? elm : oak)++;
  }
  EXPECT_EQ(elm, 2);
  EXPECT_EQ(oak, 1);
}

TEST(LabelPlacer, ALabelLongerThanItsStreetIsLeftOut) {
  const auto labels = Place({Seg(0, 0, 12, 0, 0, 40, 0)}, {"A VERY LONG NAME"});
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].outcome, LabelOutcome::noRoom);
}

TEST(LabelPlacer, TheMoreImportantClassWinsAnOverlap) {
  // Two crossing streets, both with room: class 3 is placed first although
  // its street is the shorter and comes second.
  const auto labels = Place({Seg(0, 0, 40, 0, 100, 400, 100), Seg(1, 1, 3, 200, 0, 200, 200)}, {"WIDE ROAD", "HIGH ST"});
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].nameId, 1);
  EXPECT_EQ(labels[0].outcome, LabelOutcome::placed);
  EXPECT_EQ(labels[1].nameId, 0);
  EXPECT_EQ(labels[1].outcome, LabelOutcome::overlaps);
  EXPECT_TRUE(BoxesOverlap(labels[0], labels[1]));
}

TEST(LabelPlacer, BoxOverlapIsTheBoxesNotTheirBounds) {
  LabelPlacement a, b;
  a.centre = {0, 0};
  a.width = 100;
  a.height = 10;
  a.angle = M_PI / 4;
  b = a;
  b.centre = {30, -30};  // beside the rotated box, inside its bounds
  EXPECT_FALSE(BoxesOverlap(a, b));
  b.centre = {3, 3};
  EXPECT_TRUE(BoxesOverlap(a, b));
  b.angle = -M_PI / 4;
  b.centre = {0, 0};
  EXPECT_TRUE(BoxesOverlap(a, b));
  // Touching edges do not overlap.
  b.angle = 0;
  a.angle = 0;
  b.centre = {100, 0};
  EXPECT_FALSE(BoxesOverlap(a, b));
}

}  // namespace
}  // namespace streetmap
