#include "streetmap/draw/label_placer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace streetmap {
namespace {

// Each code point a letter (a combining mark joins the letter before it),
// 6 pixels a letter at size 10, as tall as the size, the baseline at 0.8
// of it.
ShapedText FakeShape(const std::string& text, double size) {
  ShapedText shaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool continues = (c & 0xC0) == 0x80;
    const bool combining = c == 0xCC && !shaped.letters.empty();  // U+0300 to U+033F
    if (continues || combining) {
      shaped.letters.back() += text[i];
      continue;
    }
    shaped.letters.push_back(std::string(1, text[i]));
    shaped.advances.push_back(6.0 * size / 10);
  }
  shaped.height = size;
  shaped.baseline = 0.8 * size;
  return shaped;
}

double SizeOfClass(int c) { return c < 10 ? 14.0 : 10.0; }

// A segment whose picture coordinates are its map coordinates, y down.
LabelSegment Seg(int segment, int nameId, int classNumber, int x1, int y1, int x2, int y2) {
  return LabelSegment{segment, nameId, classNumber, x1, y1, x2, y2, double(x1), double(y1), double(x2), double(y2)};
}

std::vector<LabelPlacement> Place(const std::vector<LabelSegment>& segments, const std::vector<std::string>& texts,
                                  const LabelRules& rules = {}) {
  return PlaceLabels(segments, texts, SizeOfClass, FakeShape, rules);
}

std::vector<const LabelPlacement*> Placed(const std::vector<LabelPlacement>& labels) {
  std::vector<const LabelPlacement*> placed;
  for (const LabelPlacement& label : labels)
    if (label.outcome == LabelOutcome::placed) placed.push_back(&label);
  return placed;
}

// An arc about (cx, cy) of `radius` from `from` to `to` degrees (y down)
// in `count` segments, every other one given backwards, of class 12; its
// map coordinates in hundredths of a pixel.
std::vector<LabelSegment> Arc(int nameId, double cx, double cy, double radius, double from, double to, int count) {
  std::vector<LabelSegment> arc;
  auto at = [&](int i) {
    const double a = (from + (to - from) * i / count) * M_PI / 180;
    return Point{cx + radius * std::cos(a), cy + radius * std::sin(a)};
  };
  for (int i = 0; i < count; ++i) {
    Point p = at(i), q = at(i + 1);
    if (i % 2) std::swap(p, q);
    auto map = [](double v) { return int(std::lround(v * 100)); };
    arc.push_back(LabelSegment{i, nameId, 12, map(p.x), map(p.y), map(q.x), map(q.y), p.x, p.y, q.x, q.y});
  }
  return arc;
}

TEST(LabelPlacer, StraightPathGetsOneStraightLabelWhereItIsStraightNearestItsMiddle) {
  // Three segments of one street in a line, given out of order, and one
  // turning off at the end: one path 350 long, the label straight at its
  // middle, 175 from the west end, on the segment numbered 20 in the map.
  const auto labels = Place({Seg(20, 0, 12, 100, 50, 200, 50), Seg(21, 0, 12, 0, 50, 100, 50),
                             Seg(22, 0, 12, 300, 50, 200, 50), Seg(23, 0, 12, 300, 50, 300, 0)},
                            {"MAIN ST"});
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].outcome, LabelOutcome::placed);
  EXPECT_DOUBLE_EQ(labels[0].stretchLength, 350.0);
  EXPECT_NEAR(labels[0].centre.x, 175.0, 1e-9);
  EXPECT_NEAR(labels[0].centre.y, 50.0, 1e-9);
  EXPECT_NEAR(labels[0].angle, 0.0, 1e-9);
  EXPECT_EQ(labels[0].segment, 20);
  EXPECT_TRUE(labels[0].glyphs.empty());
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

TEST(LabelPlacer, ACurveOfManyShortSegmentsCarriesItsNameAlongIt) {
  // 60 segments of about 7 pixels on a circle of radius 200 about
  // (300, 300), from 200 to 320 degrees: its top, running west to east.
  const std::string name = "Åkervägen";  // 9 letters, 6 pixels each
  const auto labels = Place(Arc(0, 300, 300, 200, 200, 320, 60), {name});
  const auto placed = Placed(labels);
  ASSERT_EQ(placed.size(), 1u);
  const LabelPlacement& label = *placed[0];
  ASSERT_EQ(label.glyphs.size(), 9u);
  std::string text;
  for (const PlacedGlyph& g : label.glyphs) text += g.text;
  EXPECT_EQ(text, name);
  EXPECT_EQ(label.glyphs[0].text, "Å");
  EXPECT_EQ(label.glyphs[5].text, "ä");
  for (std::size_t k = 0; k < label.glyphs.size(); ++k) {
    const PlacedGlyph& g = label.glyphs[k];
    // The baseline 3 pixels under the line's middle (0.8 - 0.5 of 10),
    // which is on the circle; below it is towards the centre here.
    const double fromCentre = std::hypot(g.origin.x - 300, g.origin.y - 300);
    EXPECT_NEAR(fromCentre, 197, 0.7) << k;
    // Along the circle: the letter's direction is the tangent there.
    const double around = std::atan2(g.origin.y - 300, g.origin.x - 300);
    EXPECT_GT(around * 180 / M_PI, -160) << k;  // on the arc, inside its ends
    EXPECT_LT(around * 180 / M_PI, -40) << k;
    EXPECT_NEAR(std::sin(g.angle - (around + M_PI / 2)), 0.0, 0.05) << k;
    EXPECT_GE(std::cos(g.angle), 0) << k;
    if (k > 0) {
      const PlacedGlyph& p = label.glyphs[k - 1];
      EXPECT_NEAR(std::hypot(g.origin.x - p.origin.x, g.origin.y - p.origin.y), 6.0, 0.3) << k;
      // 6 pixels on a radius of 200 turn by 1.7 degrees.
      EXPECT_LE(std::fabs(g.angle - p.angle), kMaxLetterBend);
      EXPECT_GE(g.angle, p.angle) << "turns clockwise, west to east over the top";
    }
  }
}

TEST(LabelPlacer, TheNameGoesWhereThePathIsStraightest) {
  // The arc of the test above and a straight stretch of 80 pixels on from
  // its east end, south-eastwards: the name lies on the stretch, straight.
  std::vector<LabelSegment> path = Arc(0, 300, 300, 200, 200, 320, 60);
  const double a = 320 * M_PI / 180;
  const Point end{300 + 200 * std::cos(a), 300 + 200 * std::sin(a)};
  const Point far{end.x + 80 * std::cos(a + M_PI / 2), end.y + 80 * std::sin(a + M_PI / 2)};
  path.push_back(LabelSegment{60, 0, 12, path[59].x1, path[59].y1, int(std::lround(far.x * 100)),
                              int(std::lround(far.y * 100)), end.x, end.y, far.x, far.y});
  const auto labels = Place(path, {"Åkervägen"});
  const auto placed = Placed(labels);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_TRUE(placed[0]->glyphs.empty());
  EXPECT_EQ(placed[0]->segment, 60);
  EXPECT_NEAR(placed[0]->angle, a + M_PI / 2 - 2 * M_PI, 1e-9);
}

TEST(LabelPlacer, NoLetterStandsUpsideDownWhicheverWayTheCurveRuns) {
  // Arcs of 100 degrees on every side of a circle, each way round: each
  // label reads from left to right, every letter upright.
  for (int from = 0; from < 360; from += 30) {
    for (bool backwards : {false, true}) {
      const double a = backwards ? from + 100 : from, b = backwards ? from : from + 100;
      const auto labels = Place(Arc(0, 400, 400, 150, a, b, 50), {"Rue de l'Église"});
      const auto placed = Placed(labels);
      ASSERT_EQ(placed.size(), 1u) << from << " " << backwards;
      const LabelPlacement& label = *placed[0];
      EXPECT_GE(std::cos(label.angle), -1e-12);
      ASSERT_FALSE(label.glyphs.empty());
      const PlacedGlyph& first = label.glyphs.front();
      const PlacedGlyph& last = label.glyphs.back();
      EXPECT_GE(last.origin.x - first.origin.x, -1e-6) << from << " " << backwards;
      for (const PlacedGlyph& g : label.glyphs) {
        EXPECT_LE(std::fabs(g.angle), (90 + 10) * M_PI / 180) << from << " " << backwards << " " << g.text;
      }
    }
  }
}

TEST(LabelPlacer, ASharpBendIsRefusedAGentleOneFollowed) {
  // Two legs of 40 pixels, each shorter than the name (8 letters at 6
  // pixels and the room either side: 52), together longer.
  struct Case {
    int turn;  // degrees
    LabelOutcome outcome;
  };
  for (const Case& c : {Case{90, LabelOutcome::tooBent}, Case{60, LabelOutcome::tooBent}, Case{12, LabelOutcome::placed}}) {
    const double t = c.turn * M_PI / 180;
    const int x = 100 + int(std::lround(40 * std::cos(t))), y = 100 + int(std::lround(40 * std::sin(t)));
    const auto labels = Place({Seg(0, 0, 12, 60, 100, 100, 100), Seg(1, 0, 12, 100, 100, x, y)}, {"ELM LANE"});
    ASSERT_EQ(labels.size(), 1u) << c.turn;
    EXPECT_EQ(labels[0].outcome, c.outcome) << c.turn;
    for (std::size_t k = 1; k < labels[0].glyphs.size(); ++k)
      EXPECT_LE(std::fabs(labels[0].glyphs[k].angle - labels[0].glyphs[k - 1].angle), kMaxLetterBend + 1e-12);
  }
}

TEST(LabelPlacer, ALongPathCarriesTheNameAtTheSpacing) {
  // 1000 pixels in 50 segments: in shares of the spacing, a label at the
  // middle of each.
  std::vector<LabelSegment> avenue;
  for (int i = 0; i < 50; ++i) avenue.push_back(Seg(i, 0, 12, 100 + 20 * i, 80, 120 + 20 * i, 80));
  struct Case {
    double spacing;
    std::vector<double> centres;
  };
  const Case cases[] = {{300, {100 + 1000 / 6.0, 600, 1100 - 1000 / 6.0}},
                        {200, {200, 400, 600, 800, 1000}},
                        {2000, {600}}};
  for (const Case& c : cases) {
    LabelRules rules;
    rules.spacing = c.spacing;
    const auto labels = Place(avenue, {"AVENUE"}, rules);
    ASSERT_EQ(labels.size(), c.centres.size()) << c.spacing;
    std::vector<double> centres;
    for (const LabelPlacement& label : labels) {
      EXPECT_EQ(label.outcome, LabelOutcome::placed);
      EXPECT_NEAR(label.centre.y, 80, 1e-9);
      centres.push_back(label.centre.x);
    }
    std::sort(centres.begin(), centres.end());
    for (std::size_t k = 0; k < centres.size(); ++k) EXPECT_NEAR(centres[k], c.centres[k], 1e-9) << c.spacing;
  }
}

// A ring road drawn as a flat ellipse is straightest along its top and
// bottom, where its shares meet: its names still stand half a spacing
// apart, end to start, around the ring's opening too.
TEST(LabelPlacer, RepeatsOfANameStandAtLeastHalfASpacingApart) {
  std::vector<LabelSegment> ring;
  auto at = [](int i) {
    const double a = 2 * M_PI * i / 240;
    return Point{800 + 600 * std::cos(a), 400 + 150 * std::sin(a)};
  };
  for (int i = 0; i < 240; ++i) {
    const Point p = at(i), q = at(i + 1);
    auto map = [](double v) { return int(std::lround(v * 100)); };
    ring.push_back(LabelSegment{i, 0, 3, map(p.x), map(p.y), map(q.x), map(q.y), p.x, p.y, q.x, q.y});
  }
  LabelRules rules;
  rules.spacing = 300;
  const auto labels = Place(ring, {"RINGLEDEN"}, rules);
  const auto placed = Placed(labels);
  ASSERT_GE(placed.size(), 3u);
  const double width = 9 * 6.0 * 1.4 + 2 * 2;  // FakeShape's letters at size 14, and the padding
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      // Along the ring they are further apart than straight across.
      const double apart = std::hypot(placed[i]->centre.x - placed[j]->centre.x, placed[i]->centre.y - placed[j]->centre.y);
      EXPECT_GE(apart, width + 150 - 2) << i << " " << j;
    }
  }
}

TEST(LabelPlacer, AForkEndsTheBranchTheStreetGoesStraightOn) {
  // ELM ST through (100, 0) with a branch of the same name turning off
  // there: the straight way on is one path of 200, the branch one of 100.
  const auto labels = Place({Seg(0, 0, 12, 0, 0, 100, 0), Seg(1, 0, 12, 100, 0, 100, 100),
                             Seg(2, 0, 12, 100, 0, 200, 0)},
                            {"ELM ST"});
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_DOUBLE_EQ(labels[0].stretchLength, 200);
  EXPECT_DOUBLE_EQ(labels[1].stretchLength, 100);
  EXPECT_NEAR(labels[0].centre.x, 100, 1e-9);
  EXPECT_NEAR(labels[1].angle, -M_PI / 2, 1e-9);
}

TEST(LabelPlacer, EachConnectedRunIsLabelled) {
  // ELM ST in two pieces that do not meet, and OAK AVE meeting ELM ST's
  // end: a name's paths are told apart by meeting points of that name only.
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
  // Two crossing streets: class 3 is placed first although it comes
  // second; the class 40 street (60 pixels, its name 58) has no other
  // place than across it.
  const auto labels = Place({Seg(0, 0, 40, 170, 100, 230, 100), Seg(1, 1, 3, 200, 0, 200, 200)}, {"WIDE ROAD", "HIGH ST"});
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].nameId, 1);
  EXPECT_EQ(labels[0].outcome, LabelOutcome::placed);
  EXPECT_EQ(labels[1].nameId, 0);
  EXPECT_EQ(labels[1].outcome, LabelOutcome::overlaps);
  EXPECT_TRUE(BoxesOverlap(labels[0], labels[1]));
}

TEST(LabelPlacer, ALabelMovesAlongItsStreetOutOfTheWay) {
  // As above with room: the class 40 name goes beside the crossing.
  const auto labels = Place({Seg(0, 0, 40, 0, 100, 400, 100), Seg(1, 1, 3, 200, 0, 200, 200)}, {"WIDE ROAD", "HIGH ST"});
  const auto placed = Placed(labels);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FALSE(LabelsOverlap(*placed[0], *placed[1]));
}

TEST(LabelPlacer, NoLabelOverARectangleKeptClear) {
  // A title band over the top 36 pixels, a legend from 300 down.
  LabelRules rules;
  rules.keepClear = {Box{0, 0, 1000, 36, false}, Box{0, 300, 1000, 340, false}};
  const auto labels = Place({Seg(0, 0, 12, 0, 30, 80, 30), Seg(1, 1, 12, 0, 200, 80, 200), Seg(2, 2, 12, 0, 305, 80, 305)},
                            {"TOP RD", "MID RD", "LOW RD"}, rules);
  ASSERT_EQ(labels.size(), 3u);
  for (const LabelPlacement& label : labels) {
    EXPECT_EQ(label.outcome, label.nameId == 1 ? LabelOutcome::placed : LabelOutcome::overlaps) << label.nameId;
  }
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
