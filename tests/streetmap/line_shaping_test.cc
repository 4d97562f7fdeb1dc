/*
 * Exercises the line-shaping functions on small hand-made roads: cutting lines to a box, joining
 * ends that nearly meet, thinning vertices, dropping points that fall on the same map unit, and
 * reading boxes and tolerances from text. Most tests walk a table of cases: Feature wraps each
 * line in its own feature, the function under test changes the features in place, and ExpectLines
 * compares what is left. Thinned lines also go through ExpectWithinTolerance, which measures with
 * this file's own distance functions rather than those under test. Only the random-road test needs
 * a copy of the input made before the call, to compare with afterwards.
 */
#include "streetmap/gis/line_shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace streetmap {
namespace {

using Line = std::vector<Point>;

// Builds a feature with just an id, its lines and a name. Everything else keeps its default, so a
// test that needs a feature without line geometry must clear hasLineGeometry itself.
SourceFeature Feature(int64_t id, std::vector<Line> lines, const std::string& name = "Storgatan") {
  SourceFeature feature;
  feature.id = id;
  feature.lines = std::move(lines);
  FieldValue& value = feature.values[static_cast<int>(FeatureRole::name)];
  value.kind = FieldValue::Kind::text;
  value.text = name;
  return feature;
}

std::string Show(const Line& line) {
  std::string text;
  for (const Point& p : line) text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return text;
}

// Projects p onto the line through a and b, limits the foot to the segment and measures from
// there. For p (10, 3) and the segment (0, 0) to (20, 0), t is 200 / 400 = 0.5, the foot is (10,
// 0) and the distance 3.
double DistanceToSegment(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  // The argument order matters when a equals b: t is then 0 / 0, not a number, and std::min(1.0,
  // t) returns 1.0 because the comparison is false. With dx and dy both 0 the result is the plain
  // distance to a.
  t = std::max(0.0, std::min(1.0, t));
  return std::sqrt(std::pow(p.x - a.x - t * dx, 2) + std::pow(p.y - a.y - t * dy, 2));
}

// How far the vertex lies from the nearest segment of the line.
double DistanceToLine(Point p, const Line& line) {
  // A line with fewer than two vertices has no segment, so the result stays infinite and exceeds
  // any finite tolerance.
  double nearest = INFINITY;
  for (std::size_t v = 1; v < line.size(); ++v) {
    nearest = std::min(nearest, DistanceToSegment(p, line[v - 1], line[v]));
  }
  return nearest;
}

// A road bending through a quarter circle, in UTM metres (EPSG:32633,
// Stockholm): `count` vertices at equal angles from the west of the centre
// to its north.
Line QuarterCircle(Point centre, double radius, int count) {
  Line line;
  for (int i = 0; i < count; ++i) {
    // Runs from pi at i = 0 down to pi / 2 at i = count - 1, so both ends of the arc are included
    // and count vertices make count - 1 steps. count must be at least 2, or the division is by
    // zero.
    double angle = std::numbers::pi - (std::numbers::pi / 2) * i / (count - 1);
    line.push_back(Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return line;
}

constexpr Point kCentre{674160.0, 6580000.0};

// A corner coordinate of the box is compared exactly: the cut lies on the
// edge, not near it.
void ExpectLines(const std::vector<Line>& got, const std::vector<Line>& want, const Box& box,
                 const std::string& what) {
  // A failed ASSERT returns from this helper only, which keeps the indexing below within range;
  // the calling test carries on with its next case.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << what << ": part " << i << ": " << Show(got[i]);
    for (std::size_t v = 0; v < want[i].size(); ++v) {
      const Point w = want[i][v];
      const Point g = got[i][v];
      // The wanted coordinate decides whether the comparison is exact. For the wanted point (0,
      // 50) in a box from 0 to 100, x must be exactly 0, while y need only be near 50.
      if (w.x == box.xMin || w.x == box.xMax) {
        EXPECT_EQ(g.x, w.x) << what << " " << Show(got[i]);
      }
      if (w.y == box.yMin || w.y == box.yMax) {
        EXPECT_EQ(g.y, w.y) << what << " " << Show(got[i]);
      }
      EXPECT_NEAR(g.x, w.x, 1e-9) << what << " " << Show(got[i]);
      // Near 6580000 neighbouring doubles lie about 9.3e-10 apart, so for northings of that size
      // this leaves room for a single rounding step.
      EXPECT_NEAR(g.y, w.y, 1e-9) << what << " " << Show(got[i]);
    }
  }
}

TEST(LineShaping, ClipLineCutsAtTheEdges) {
  const Box box{0, 0, 100, 100, false};
  struct Case {
    const char* what;
    Line line;
    std::vector<Line> parts;
  };
  // One line may give no part, one or several. In "across a corner" the line falls one unit per
  // unit of x, so it meets x = 0 at y = 40 and y = 0 at x = 40. A line that only touches the box
  // in a point gives no part, since entry and exit coincide, but one running along an edge counts
  // as inside.
  const Case cases[] = {
      {"inside", {{10, 10}, {50, 50}, {90, 20}}, {{{10, 10}, {50, 50}, {90, 20}}}},
      {"outside", {{-50, -50}, {-10, 120}, {-20, 150}}, {}},
      {"across", {{-50, 50}, {150, 50}}, {{{0, 50}, {100, 50}}}},
      {"across a corner", {{-10, 50}, {60, -20}}, {{{0, 40}, {40, 0}}}},
      {"in from outside over vertices", {{-20, 10}, {20, 10}, {30, 30}}, {{{0, 10}, {20, 10}, {30, 30}}}},
      {"out from inside", {{30, 30}, {20, 90}, {20, 130}}, {{{30, 30}, {20, 90}, {20, 100}}}},
      {"touching at a vertex", {{-10, 50}, {0, 50}, {-10, 60}}, {}},
      {"touching at a corner", {{-10, 10}, {10, -10}}, {}},
      {"along an edge", {{0, 10}, {0, 90}}, {{{0, 10}, {0, 90}}}},
      {"leaving and coming back",
       {{10, 50}, {150, 50}, {150, 80}, {50, 80}},
       {{{10, 50}, {100, 50}}, {{100, 80}, {50, 80}}}},
      {"through and back through",
       {{-10, 20}, {110, 20}, {110, 60}, {-10, 60}},
       {{{0, 20}, {100, 20}}, {{100, 60}, {0, 60}}}},
      {"one vertex", {{50, 50}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Line> parts;
    ClipLine(c.line, box, parts);
    ExpectLines(parts, c.parts, box, c.what);
  }
}

// A segment some 10^15 times longer than the box: the cut at its near end
// rounds to the end itself along the segment (t = 1), and is made all the
// same, on the edge.
TEST(LineShaping, ALongSegmentIsCutAtTheEdgeNextToItsEnd) {
  const Box box{1.45, 1.45, 1.55, 1.55, false};
  std::vector<Line> parts;
  ClipLine(Line{{0, 5.7e15}, {1.5, 1.1}}, box, parts);
  // Between y = 1.1 and y = 1.55 the line moves sideways by only about 1.5 * 0.45 / 5.7e15, or
  // 1.2e-16, so x is wanted as 1.5 at both cuts.
  ExpectLines(parts, {{{1.5, 1.55}, {1.5, 1.45}}}, box, "down through the box");
  // Emptied so that the part count checked next covers the second call alone.
  parts.clear();
  // The same segment reversed puts the near end at the start, so the cuts fall close to t = 0
  // instead of t = 1, and the part must follow the new direction.
  ClipLine(Line{{1.5, 1.1}, {0, 5.7e15}}, box, parts);
  ExpectLines(parts, {{{1.5, 1.45}, {1.5, 1.55}}}, box, "up through the box");
}

TEST(LineShaping, ClipToBoxKeepsValuesAndRemovesFeaturesLeftWithoutLines) {
  const Box box{674000, 6580000, 674100, 6580100, false};
  std::vector<SourceFeature> features;
  // The first line crosses the west edge at x = 674000 and is shortened; the second lies wholly
  // east of the box and goes. The feature survives on the one that is left.
  features.push_back(Feature(7, {{{673950, 6580050}, {674050, 6580050}}, {{674200, 6580000}, {674300, 6580000}}},
                             "Drottninggatan"));
  features.push_back(Feature(8, {{{674200, 6580050}, {674300, 6580050}}}, "Ågatan"));
  SourceFeature point = Feature(9, {}, "Torget");
  // This feature has no lines either, yet it must stay, unlike feature 8, whose only line is cut
  // away.
  point.hasLineGeometry = false;
  point.geometryName = "Point";
  features.push_back(point);
  ClipToBox(features, box);
  // Fatal, because the checks below index both features.
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].id, 7);
  EXPECT_EQ(features[0].values[static_cast<int>(FeatureRole::name)].text, "Drottninggatan");
  ExpectLines(features[0].lines, {{{674000, 6580050}, {674050, 6580050}}}, box, "Drottninggatan");
  EXPECT_EQ(features[1].id, 9);  // not a line: left for the mapping to refuse
  EXPECT_FALSE(features[1].hasLineGeometry);
}

TEST(LineShaping, SnapEndsJoinsEndsCloserThanTheTolerance) {
  struct Case {
    const char* what;
    std::vector<Line> lines;  // one feature each
    double tolerance;
    // Counts the ends that changed place, not the lines; an end that already lies exactly on its
    // partner is not counted.
    std::size_t moved;
    std::vector<Line> after;
  };
  // Ends join an end that holds its place, not one that has itself moved. In the chain, 1.5 moves
  // to 0; the end at 3 was 1.5 from it but is 3 from 0, so it stays. In "the nearest end is
  // taken", the end at 1.8 is 1.8 from x = 0 and 1.2 from x = 3, so it goes to 3. The two ends of
  // one short line do not join each other, which would leave it without length.
  const Case cases[] = {
      {"a miss of 1 m joins",
       {{{674000, 6580000}, {674100, 6580000}}, {{674101, 6580000}, {674101, 6580100}}},
       2,
       1,
       {{{674000, 6580000}, {674100, 6580000}}, {{674100, 6580000}, {674101, 6580100}}}},
      {"3 m apart stay apart",
       {{{674000, 6580000}, {674100, 6580000}}, {{674103, 6580000}, {674103, 6580100}}},
       2,
       0,
       {{{674000, 6580000}, {674100, 6580000}}, {{674103, 6580000}, {674103, 6580100}}}},
      {"ends that meet are not moved",
       {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}},
       2,
       0,
       {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}},
      {"a group joins its first end",
       {{{0, 0}, {100, 0}}, {{100.5, 0}, {100.5, 50}}, {{101.2, 0.3}, {150, 0.3}}},
       2,
       2,
       {{{0, 0}, {100, 0}}, {{100, 0}, {100.5, 50}}, {{100, 0}, {150, 0.3}}}},
      {"a chain moves no end further than the tolerance",
       {{{-50, 0}, {0, 0}}, {{1.5, 0}, {1.5, 50}}, {{3, 0}, {3, -50}}},
       2,
       1,
       {{{-50, 0}, {0, 0}}, {{0, 0}, {1.5, 50}}, {{3, 0}, {3, -50}}}},
      {"the nearest end is taken",
       {{{0, 0}, {0, 50}}, {{3, 0}, {3, 50}}, {{1.8, 0}, {1.8, -50}}},
       2,
       1,
       {{{0, 0}, {0, 50}}, {{3, 0}, {3, 50}}, {{3, 0}, {1.8, -50}}}},
      {"a line shorter than the tolerance keeps its length", {{{0, 0}, {1, 0}}}, 2, 0, {{{0, 0}, {1, 0}}}},
      {"a tolerance of 0 joins nothing",
       {{{0, 0}, {100, 0}}, {{100.001, 0}, {100, 100}}},
       0,
       0,
       {{{0, 0}, {100, 0}}, {{100.001, 0}, {100, 100}}}},
  };
  for (const Case& c : cases) {
    std::vector<SourceFeature> features;
    // The features keep the order of the case's lines, and the result depends on it: in "a miss of
    // 1 m joins" the end of the earlier line holds and the later one moves.
    for (const Line& line : c.lines) features.push_back(Feature(static_cast<int64_t>(features.size()), {line}));
    EXPECT_EQ(SnapEnds(features, c.tolerance), c.moved) << c.what;
    ASSERT_EQ(features.size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      ExpectLines(features[i].lines, {c.after[i]}, Box{}, c.what);
    }
  }
}

// A tile's square from x 0 to 100: the ends on its edges (cut points) hold,
// whatever comes first in the layer, and an end near one moves onto it.
TEST(LineShaping, SnapEndsHoldsTheEndsOnATilesEdges) {
  const Box square{0, 0, 100, 100, false};
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::size_t moved;
    std::vector<Line> after;
  };
  // In the first case the ends are about 0.81 m apart and the earlier one moves, the reverse of
  // what order alone would give, because (100, 50) is on the edge. In the second, (50, 0) and (51,
  // 0) are only 1 m apart but both lie on y = 0, so neither may move.
  const Case cases[] = {
      {"an earlier end moves onto the cut point",
       {{{60, 40}, {99.2, 50.1}}, {{50, 50}, {100, 50}}},
       1,
       {{{60, 40}, {100, 50}}, {{50, 50}, {100, 50}}}},
      {"two cut points near each other both hold",
       {{{50, 0}, {50, 30}}, {{51, 60}, {51, 0}}},
       0,
       {{{50, 0}, {50, 30}}, {{51, 60}, {51, 0}}}},
      {"inside, ends join as without the square",
       {{{10, 10}, {40, 40}}, {{41, 40}, {60, 60}}},
       1,
       {{{10, 10}, {40, 40}}, {{40, 40}, {60, 60}}}},
  };
  for (const Case& c : cases) {
    std::vector<SourceFeature> features;
    for (const Line& line : c.lines) features.push_back(Feature(static_cast<int64_t>(features.size()), {line}));
    EXPECT_EQ(SnapEnds(features, 2, &square), c.moved) << c.what;
    for (std::size_t i = 0; i < c.after.size(); ++i) ExpectLines(features[i].lines, {c.after[i]}, Box{}, c.what);
  }
}

// Every vertex of the line before lies within the tolerance of the line
// after, whose ends are the same.
void ExpectWithinTolerance(const Line& before, const Line& after, double tolerance, const std::string& what) {
  // Makes front() and back() valid and gives DistanceToLine at least one segment to measure
  // against.
  ASSERT_GE(after.size(), 2u) << what;
  // The ends are compared exactly, since thinning must leave them untouched rather than recompute
  // them.
  EXPECT_EQ(after.front().x, before.front().x) << what;
  EXPECT_EQ(after.front().y, before.front().y) << what;
  EXPECT_EQ(after.back().x, before.back().x) << what;
  EXPECT_EQ(after.back().y, before.back().y) << what;
  // A distance equal to the tolerance passes, in step with the case where a bend of 3 goes at
  // tolerance 3.
  for (const Point& p : before) EXPECT_LE(DistanceToLine(p, after), tolerance) << what << " " << p.x << " " << p.y;
}

TEST(LineShaping, SimplifyKeepsEndsAndSharedVerticesAndDropsWhatLiesNear) {
  struct Case {
    const char* what;
    std::vector<Line> lines;  // one feature each
    double tolerance;
    std::vector<Line> after;
  };
  // A vertex used more than once, by two lines or twice by one, is fixed even when it lies near
  // the chord: (10, 0.5) is only 0.5 from it at tolerance 1. Such a vertex also splits its line.
  // In the case of runs, (20, 0) starts the second line, so the first is thinned from 0 to 20 and
  // from 20 to 30 separately, and the bumps of 0.2 vanish from both.
  const Case cases[] = {
      {"a bend beyond the tolerance stays", {{{0, 0}, {10, 3}, {20, 0}}}, 2, {{{0, 0}, {10, 3}, {20, 0}}}},
      {"a bend at the tolerance goes", {{{0, 0}, {10, 3}, {20, 0}}}, 3, {{{0, 0}, {20, 0}}}},
      {"the ends stay whatever the tolerance", {{{0, 0}, {5, 0.1}, {10, 0}}}, 1000, {{{0, 0}, {10, 0}}}},
      {"a vertex another line starts at stays",
       {{{0, 0}, {10, 0.5}, {20, 0}}, {{10, 0.5}, {10, 20}}},
       1,
       {{{0, 0}, {10, 0.5}, {20, 0}}, {{10, 0.5}, {10, 20}}}},
      {"a vertex a line passes twice stays",
       {{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}, {10, -10}}},
       1,
       {{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}, {10, -10}}}},
      {"runs between kept vertices are simplified apart",
       {{{0, 0}, {5, 0.2}, {10, 0}, {15, -0.2}, {20, 0}, {25, 0.2}, {30, 0}}, {{20, 0}, {20, 30}}},
       1,
       {{{0, 0}, {20, 0}, {30, 0}}, {{20, 0}, {20, 30}}}},
      {"a line of two vertices is as it was", {{{0, 0}, {10, 0}}}, 5, {{{0, 0}, {10, 0}}}},
  };
  for (const Case& c : cases) {
    std::vector<SourceFeature> features;
    for (const Line& line : c.lines) features.push_back(Feature(static_cast<int64_t>(features.size()), {line}));
    SimplifyLines(features, c.tolerance);
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      ExpectLines(features[i].lines, {c.after[i]}, Box{}, c.what);
      ExpectWithinTolerance(c.lines[i], features[i].lines[0], c.tolerance, c.what);
    }
  }
}

TEST(LineShaping, AStraightLineOfAHundredVerticesBecomesTwo) {
  Line line;
  // Both steps are whole metres, which doubles hold exactly, so each inner vertex lies precisely
  // on the chord.
  for (int i = 0; i < 100; ++i) line.push_back(Point{674000 + 10.0 * i, 6580000 + 5.0 * i});
  std::vector<SourceFeature> features = {Feature(1, {line}, "Kungsgatan")};
  // The return value is the number of vertices removed: 100 less the two ends.
  EXPECT_EQ(SimplifyLines(features, 0.5), 98u);
  ExpectLines(features[0].lines, {{line.front(), line.back()}}, Box{}, "straight");
}

// Vertices so far apart that the distance to their segment overflows (its
// squared length is infinite, the projection not a number) are kept: the
// mapping then refuses them with their values, instead of losing one.
TEST(LineShaping, AVertexWhoseDistanceOverflowsIsKept) {
  // The chord from first to last vertex has dx near -8.2e220, whose square is far beyond the
  // largest double, about 1.8e308. The projection becomes infinity over infinity, and since a
  // comparison with "not a number" is false, a bare test for "further than the tolerance" would
  // drop the middle vertex.
  const Line line = {Point{0.4, 0.7}, Point{9e176, 4e-11}, Point{-8.2e220, 0}};
  std::vector<SourceFeature> features = {Feature(1, {line}, "Långt bort")};
  EXPECT_EQ(SimplifyLines(features, 1.0), 0u);
  ASSERT_EQ(features[0].lines.size(), 1u);
  EXPECT_EQ(features[0].lines[0].size(), 3u);
}

// A quarter circle of radius 200 m in 39 equal steps of 90/39 degrees. A
// chord of a degrees lies 200 (1 - cos(a/2)) from the arc at its middle:
// 3.3 to 4.0 m for the pieces of 9 or 10 steps (20.8 to 23.1 degrees) and
// at most 1.02 m for those of 4 or 5 (up to 11.5 degrees). So with 2 m
// Douglas-Peucker halves the arc three times: 8 chords, 9 vertices.
TEST(LineShaping, ACurveOfFortyVerticesBecomesNine) {
  const Line curve = QuarterCircle(kCentre, 200, 40);
  std::vector<SourceFeature> features = {Feature(1, {curve}, "Ringvägen")};
  EXPECT_EQ(SimplifyLines(features, 2.0), 31u);
  ASSERT_EQ(features[0].lines.size(), 1u);
  EXPECT_EQ(features[0].lines[0].size(), 9u) << Show(features[0].lines[0]);
  ExpectWithinTolerance(curve, features[0].lines[0], 2.0, "curve");
}

TEST(LineShaping, ATJunctionInTheMiddleOfACurveSurvives) {
  const Line curve = QuarterCircle(kCentre, 200, 40);
  // Halving the 39 steps as in the test above stops at vertices 9 or 10 and then 14 or 15, never
  // at 13, so this vertex can stay only because the side road starts there.
  const Point junction = curve[13];
  Line sideRoad;
  // At i = 0 nothing is added, so the side road starts at exactly the junction's coordinates and
  // the two roads share that vertex.
  for (int i = 0; i < 10; ++i) sideRoad.push_back(Point{junction.x - 8.0 * i, junction.y + 3.0 * i});
  std::vector<SourceFeature> features = {Feature(1, {curve}, "Ringvägen"), Feature(2, {sideRoad}, "Kyrkvägen")};
  SimplifyLines(features, 2.0);
  const Line& after = features[0].lines[0];
  bool kept = false;
  for (const Point& p : after) kept = kept || (p.x == junction.x && p.y == junction.y);
  EXPECT_TRUE(kept) << Show(after);
  ExpectWithinTolerance(curve, after, 2.0, "curve");
  ExpectLines(features[1].lines, {{sideRoad.front(), sideRoad.back()}}, Box{}, "side road");
}

// Random roads that wander and cross at shared vertices: whatever the
// tolerance, the ends and every shared point stay and nothing removed lies
// further than the tolerance from its line.
TEST(LineShaping, RandomRoadsKeepTheirJunctionsAndTheTolerance) {
  // The fixed seed gives the same roads on each run with one standard library. The generator runs
  // on from one tolerance to the next, so each tolerance is tried on different roads.
  std::mt19937 random(20270102);
  std::uniform_real_distribution<double> step(-6.0, 6.0);
  for (double tolerance : {0.0, 0.3, 2.0, 15.0}) {
    std::vector<SourceFeature> features;
    std::vector<Point> shared;  // points some later road passes through
    for (int f = 0; f < 40; ++f) {
      // Every third road starts at a point recorded earlier, the others at a fresh point 40 m
      // further east for each road. Road 0 also starts afresh, as nothing is recorded yet.
      Line line{shared.empty() || f % 3 ? Point{674000 + 40.0 * f, 6580000} : shared[random() % shared.size()]};
      for (int v = 1; v < 60; ++v) {
        // Vertices 17, 34 and 51 jump to a recorded point, which may belong to this same road:
        // road 0 has recorded only its own vertex 11 when it reaches 17. That covers roads that
        // pass one point twice.
        if (v % 17 == 0 && !shared.empty()) {
          line.push_back(shared[random() % shared.size()]);
        } else {
          line.push_back(Point{line.back().x + 5 + step(random), line.back().y + step(random)});
        }
        if (v % 11 == 0) shared.push_back(line.back());
      }
      features.push_back(Feature(f, {line}, "Väg " + std::to_string(f)));
    }
    // SimplifyLines works in place, so the roads are copied first.
    const std::vector<SourceFeature> before = features;
    std::unordered_map<std::string, int> uses;
    auto key = [](Point p) {
      char text[64];
      // Hexadecimal floating point writes the double without rounding, so unequal coordinates
      // never share a key, as they could with a few decimals.
      std::snprintf(text, sizeof text, "%a %a", p.x, p.y);
      return std::string(text);
    };
    for (const SourceFeature& feature : before) {
      // Counts passes over all roads, twice for a road that returns to a point. A recorded point
      // that no road came back to has a count of 1 and may be dropped like any other vertex.
      for (const Point& p : feature.lines[0]) ++uses[key(p)];
    }
    SimplifyLines(features, tolerance);
    for (std::size_t f = 0; f < features.size(); ++f) {
      const Line& was = before[f].lines[0];
      const Line& is = features[f].lines[0];
      const std::string what = "tolerance " + std::to_string(tolerance) + " road " + std::to_string(f);
      ExpectWithinTolerance(was, is, tolerance, what);
      // Each shared point of the road is still one of its vertices, in order.
      std::size_t at = 0;
      for (const Point& p : was) {
        if (uses[key(p)] < 2) continue;
        while (at < is.size() && !(is[at].x == p.x && is[at].y == p.y)) ++at;
        EXPECT_LT(at, is.size()) << what << ": " << key(p);
      }
    }
  }
}

TEST(LineShaping, RepeatedMapPointsAreDroppedWithTheMappingsRounding) {
  // coordX = (x - 674000) / 0.5: 0.2 m is 0.4 of a unit.
  const GeoTransform transform{674000, 6580000, 0.5};
  std::vector<SourceFeature> features = {
      Feature(1, {{{674000, 6580000}, {674000.2, 6580000}, {674010, 6580000}, {674010.1, 6580000.1}}}),
      Feature(2, {{{674020, 6580000}, {674020.1, 6580000.2}}})};
  // In units, the first road's x values are 0, 0.4, 20 and 20.2, which round to 0, 0, 20 and 20,
  // so two vertices go. The second road's two points both round to 40 and one goes, making 3.
  EXPECT_EQ(DropRepeatedMapPoints(features, transform), 3u);
  // The first vertex of each run is kept with its original metres; rounding decides only what
  // counts as a repeat.
  ExpectLines(features[0].lines, {{{674000, 6580000}, {674010, 6580000}}}, Box{}, "first");
  // A road shrunk to one vertex stays in the list with that vertex.
  ExpectLines(features[1].lines, {{{674020, 6580000}}}, Box{}, "collapsed");
}

TEST(LineShaping, BoxesAndTolerancesAreReadOrRefused) {
  struct Case {
    std::string text;
    bool ok;
    std::string error;
  };
  // The whole text must be four finite numbers: an empty field, "inf" and a fifth number are
  // refused alike. A minimum equal to its maximum is refused too, as in 5,2,5,4, since the box
  // would have no width.
  const Case boxes[] = {
      {"674000,6580000,674500,6580400", true, ""},
      {"-0.5,-1e3,0.5,1e3", true, ""},
      {"1,2,3", false, "--bbox \"1,2,3\" is not XMIN,YMIN,XMAX,YMAX (four numbers)"},
      {"1,2,3,4,5", false, "--bbox \"1,2,3,4,5\" is not XMIN,YMIN,XMAX,YMAX (four numbers)"},
      {"1,2,x,4", false, "--bbox \"1,2,x,4\" is not XMIN,YMIN,XMAX,YMAX (four numbers)"},
      {"1,2,,4", false, "--bbox \"1,2,,4\" is not XMIN,YMIN,XMAX,YMAX (four numbers)"},
      {"1,2,inf,4", false, "--bbox \"1,2,inf,4\" is not XMIN,YMIN,XMAX,YMAX (four numbers)"},
      {"5,2,5,4", false, "--bbox \"5,2,5,4\": each minimum must be below its maximum"},
      {"1,4,3,2", false, "--bbox \"1,4,3,2\": each minimum must be below its maximum"},
  };
  for (const Case& c : boxes) {
    Box box;
    std::string error;
    EXPECT_EQ(ParseBox(c.text, "--bbox", box, error), c.ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    if (c.ok) {
      EXPECT_FALSE(box.empty);
    }
  }
  Box box;
  std::string error;
  // The loop above checks only acceptance and messages, so the box is read once more to see that
  // each number lands on its own edge.
  ASSERT_TRUE(ParseBox("674000,6580000,674500,6580400", "--bbox", box, error));
  EXPECT_EQ(box.xMin, 674000);
  EXPECT_EQ(box.yMin, 6580000);
  EXPECT_EQ(box.xMax, 674500);
  EXPECT_EQ(box.yMax, 6580400);

  // "1,5" must be refused whole rather than read as 1 up to the comma. Zero is accepted.
  const Case tolerances[] = {
      {"2", true, ""},
      {"0", true, ""},
      {"0.25", true, ""},
      {"-1", false, "--snap \"-1\": the tolerance must not be negative"},
      {"two", false, "--snap \"two\" is not a number"},
      {"", false, "--snap \"\" is not a number"},
      {"1,5", false, "--snap \"1,5\" is not a number"},
      {"nan", false, "--snap \"nan\" is not a number"},
  };
  for (const Case& c : tolerances) {
    // Starts at a value no accepted text can give, so the comparison below fails if the tolerance
    // was never written.
    double tolerance = -1;
    // The string is shared by the whole loop, and accepted texts expect it empty, so the previous
    // message has to go.
    error.clear();
    EXPECT_EQ(ParseTolerance(c.text, "--snap", tolerance, error), c.ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    if (c.ok) {
      // std::stod throws on texts such as "two" or "", so it is called only for accepted cases.
      EXPECT_EQ(tolerance, std::stod(c.text));
    }
  }
}

}  // namespace
}  // namespace streetmap
