#include "streetmap/draw/map_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "bench/bench_map.h"
#include "streetmap/draw_fixture.h"
#include "support/png_pixels.h"

namespace streetmap {
namespace {

using street_test::FixtureMap;
using street_test::FixtureSegment;
using street_test::Pixels;
using street_test::ReadPng;

constexpr Colour kClass3{10, 120, 200};

MapTexts TextsOf(const StreetMap& map) {
  MapTexts texts;
  for (int i = 0; i <= map.names->lastName; ++i) texts.names.push_back(map.names->entries[i]);
  return texts;
}

Pixels DrawPixels(const StreetMap& map, const DrawOptions& options) {
  Drawing drawing;
  std::string error;
  EXPECT_TRUE(DrawMap(map, TextsOf(map), {}, PictureFormat::png, options, drawing, error)) << error;
  Pixels pixels;
  EXPECT_TRUE(ReadPng(drawing.bytes, pixels, error)) << error;
  return pixels;
}

// One segment from (0, 0) to (100, 100) in a picture of 400 x 300. With
// no title and one legend row (18 + 2 x 8 pixels) the map area is 352 x 218
// inside the 24-pixel margin, so the scale is 2.18 and the map's centre
// (50, 50) lands on the area's centre (200, 133): the segment runs between
// (91, 242) and (309, 24), from lower left to upper right with y up.
TEST(MapDrawing, OneSegmentLiesWhereTheFrameSaysInItsClassColour) {
  for (bool yDown : {false, true}) {
    const StreetMap map = FixtureMap({{0, 0, 100, 100, 3, 0}}, {"MAIN ST"});
    DrawOptions options;
    options.width = 400;
    options.height = 300;
    options.yDown = yDown;
    options.labels = false;
    options.style.Set(3, kClass3, 5.0);
    const Pixels pixels = DrawPixels(map, options);
    ASSERT_EQ(pixels.width, 400);
    ASSERT_EQ(pixels.height, 300);
    for (double t = 0.05; t < 1.0; t += 0.05) {
      const double x = 91 + 218 * t;
      const double onY = yDown ? 24 + 218 * t : 242 - 218 * t;
      const double offY = yDown ? 242 - 218 * t : 24 + 218 * t;
      EXPECT_EQ(pixels.At(int(x), int(onY)), kClass3) << "y down " << yDown << " t " << t;
      if (std::fabs(t - 0.5) > 0.05) {
        EXPECT_EQ(pixels.At(int(x), int(offY)), kBackgroundColour) << "y down " << yDown << " t " << t;
      }
    }
    // The margin and the ends: nothing beyond the round caps.
    EXPECT_EQ(pixels.At(91 - 4, yDown ? 24 - 4 : 242 + 4), kBackgroundColour);
    EXPECT_EQ(pixels.At(5, 5), kBackgroundColour);
  }
}

// The longest run of pixels of one colour along a row.
int LongestRun(const Pixels& pixels, int y, Colour colour) {
  int longest = 0, run = 0;
  for (int x = 0; x < pixels.width; ++x) {
    run = pixels.At(x, y) == colour ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The frame of the segment above, 2.18 pixels per map unit; at 10 metres a
// unit a pixel is 4.587 metres, so the bar is 500 m (109 pixels; 1 km would
// be 218, past the 120 a bar may take). It stands in the legend's row,
// whose middle is 300 - 34 + 8 + 9 = 283.
TEST(MapDrawing, AMapOfKnownLengthHasAScaleBarInItsLegend) {
  const StreetMap map = FixtureMap({{0, 0, 100, 100, 3, 0}}, {"MAIN ST"});
  DrawOptions options;
  options.width = 400;
  options.height = 300;
  options.labels = false;
  const Pixels plain = DrawPixels(map, options);
  options.metresPerMapUnit = 10;
  const Pixels barred = DrawPixels(map, options);
  EXPECT_LT(LongestRun(plain, 283, kTextColour), 20);
  EXPECT_NEAR(LongestRun(barred, 283, kTextColour), 500 / (10 / 2.18), 1.5);
  // The map itself is where it was.
  for (int y = 0; y < 260; ++y) {
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(plain.At(x, y), barred.At(x, y)) << x << "," << y;
  }
}

// Two roads cross at the map's centre: (0, 50)-(100, 50) and (50, 0)-(50,
// 100) in the frame above (the legend is one row) lie on row 133 and
// column 200 of the picture. The lower class lies on top, whichever comes
// first in the table and whichever of the two runs across.
TEST(MapDrawing, TheLowerClassIsPaintedOverTheHigherWhereTheyCross) {
  const MapStyle palette;
  struct Case {
    int lower, higher;
  };
  for (const Case c : {Case{1, 7}, Case{4, 9}, Case{0, 13}, Case{7, 12}, Case{2, 3}}) {
    for (bool lowerFirst : {true, false}) {
      for (bool lowerAcross : {true, false}) {
        const FixtureSegment across{0, 50, 100, 50, lowerAcross ? c.lower : c.higher, 0};
        const FixtureSegment up{50, 0, 50, 100, lowerAcross ? c.higher : c.lower, 1};
        const bool acrossFirst = lowerFirst == lowerAcross;
        const StreetMap map = FixtureMap(acrossFirst ? std::vector<FixtureSegment>{across, up}
                                                     : std::vector<FixtureSegment>{up, across},
                                         {"KUNGSGATAN", "DROTTNINGGATAN"});
        DrawOptions options;
        options.width = 400;
        options.height = 300;
        options.labels = false;
        const Pixels pixels = DrawPixels(map, options);
        const std::string trace = "classes " + std::to_string(c.lower) + " over " + std::to_string(c.higher) +
                                  (lowerFirst ? ", lower first" : ", higher first") +
                                  (lowerAcross ? ", lower across" : ", lower up");
        EXPECT_EQ(pixels.At(200, 133), palette.ForClass(c.lower).colour) << trace;
        // Away from the crossing each road shows its own colour.
        EXPECT_EQ(lowerAcross ? pixels.At(150, 133) : pixels.At(200, 90), palette.ForClass(c.lower).colour) << trace;
        EXPECT_EQ(lowerAcross ? pixels.At(200, 90) : pixels.At(150, 133), palette.ForClass(c.higher).colour) << trace;
      }
    }
  }
}

// A white residential street on the white ground is seen by its grey
// casing on either side.
TEST(MapDrawing, ALightStreetIsCasedInADarkerShade) {
  const StreetMap map = FixtureMap({{0, 50, 100, 50, 7, 0}, {0, 0, 100, 100, 7, 0}}, {"ALLEGATAN"});
  DrawOptions options;
  options.width = 400;
  options.height = 300;
  options.labels = false;
  const Pixels pixels = DrawPixels(map, options);
  auto darkestIn = [&](int from, int to) {
    int darkest = 255;
    for (int y = from; y < to; ++y) darkest = std::min<int>(darkest, pixels.At(150, y).green);
    return darkest;
  };
  EXPECT_EQ(pixels.At(150, 133), kBackgroundColour);  // the street itself is white
  EXPECT_LT(darkestIn(126, 133), 200);
  EXPECT_LT(darkestIn(134, 141), 200);
  EXPECT_EQ(darkestIn(100, 120), 255);
}

// The rightmost dark pixel of the legend's row (middle 283), whose one
// entry's text begins at 24 + 28 + 6 = 58.
int LegendTextEnd(const Pixels& pixels) {
  int end = 0;
  for (int y = 283 - 8; y <= 283 + 8; ++y) {
    for (int x = 58; x < pixels.width; ++x) {
      if (pixels.At(x, y).green < 128) end = std::max(end, x);
    }
  }
  return end;
}

// "class 3" is 7 characters of at most 9 pixels at 11 pixels a letter;
// the name's 31 are at least 3 each.
TEST(MapDrawing, TheLegendShowsAClassByItsName) {
  const StreetMap map = FixtureMap({{0, 0, 100, 100, 3, 0}}, {"STORGATAN"});
  DrawOptions options;
  options.width = 400;
  options.height = 300;
  options.labels = false;
  EXPECT_LT(LegendTextEnd(DrawPixels(map, options)), 58 + 7 * 9);
  DiagnosticList report;
  options.style = ReadStyleTable("3 = Stora v\xC3\xA4gen mot sj\xC3\xB6n och kyrkan\n", "names.style", report);
  ASSERT_TRUE(report.Items().empty());
  EXPECT_GT(LegendTextEnd(DrawPixels(map, options)), 58 + 31 * 3);
}

TEST(MapDrawing, EveryFormatIsMadeWhole) {
  const StreetMap map = FixtureMap({{0, 0, 100, 100, 3, 0}, {100, 100, 200, 100, 7, 1}}, {"MAIN ST", "OAK AVE"});
  DrawOptions options;
  options.width = 300;
  Drawing drawing;
  std::string error;
  ASSERT_TRUE(DrawMap(map, TextsOf(map), {}, PictureFormat::svg, options, drawing, error)) << error;
  EXPECT_EQ(drawing.bytes.rfind("<?xml", 0), 0u);
  EXPECT_NE(drawing.bytes.find("width=\"300px\""), std::string::npos);
  EXPECT_NE(drawing.bytes.find("</svg>"), std::string::npos);
  ASSERT_TRUE(DrawMap(map, TextsOf(map), {}, PictureFormat::pdf, options, drawing, error)) << error;
  EXPECT_EQ(drawing.bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(drawing.bytes.find("%%EOF"), std::string::npos);
  ASSERT_TRUE(DrawMap(map, TextsOf(map), {}, PictureFormat::recording, options, drawing, error)) << error;
  EXPECT_TRUE(drawing.bytes.empty());
  // Without a height the picture keeps the map's shape: a 2:1 map in an
  // area 252 wide is 126 high, plus the margins and one legend row.
  EXPECT_EQ(drawing.frame.height, 126 + 48 + 34);
  EXPECT_EQ(drawing.labels.size(), 2u);
}

TEST(MapDrawing, FaultMarksAreDrawnInTheirOwnColour) {
  // A zero-length segment at (50, 50) in the middle of a square map.
  const StreetMap map = FixtureMap({{0, 0, 100, 100, 3, 0}, {50, 0, 50, 0, 3, 0}}, {"X"});
  const std::vector<MapFault> faults = {MapFault{MapFaultKind::zeroLength, 1}};
  DrawOptions options;
  options.width = 448;
  options.height = 448 + 34;  // area 400 x 400, scale 4
  options.labels = false;
  options.check = true;
  Drawing drawing;
  std::string error;
  ASSERT_TRUE(DrawMap(map, TextsOf(map), faults, PictureFormat::png, options, drawing, error)) << error;
  Pixels pixels;
  ASSERT_TRUE(ReadPng(drawing.bytes, pixels, error));
  // (50, 0) is at (224, 424); its ring from radius 6 to 8 covers the pixel
  // from (230, 424) to (231, 425).
  EXPECT_EQ(pixels.At(230, 424), kFaultColour);
  options.check = false;
  ASSERT_TRUE(DrawMap(map, TextsOf(map), faults, PictureFormat::png, options, drawing, error)) << error;
  ASSERT_TRUE(ReadPng(drawing.bytes, pixels, error));
  EXPECT_EQ(pixels.At(230, 424), kBackgroundColour);
}

// A horizontal segment from (0, 0) to (100, 0) at scale 4, from (24, 136)
// to (424, 136): the address of end 1 reads along its upper side from
// x = 28, that of end 2 ends at x = 420; a segment too short for its
// addresses shows none.
TEST(MapDrawing, AddressesStandAlongTheirEndOfTheSegment) {
  auto darkIn = [](const Pixels& p, int left, int right) {
    int count = 0;
    for (int y = 110; y < 131; ++y)  // above the line, whose edge is at 133.5
      for (int x = left; x < right; ++x) count += p.At(x, y).red < 160;
    return count;
  };
  for (const auto& [first, second] : {std::pair<std::string, std::string>{"100 N", ""}, {"", "198 N"}}) {
    const StreetMap map = FixtureMap({{0, 0, 100, 0, 3, 0}}, {""});
    MapTexts texts = TextsOf(map);
    texts.addressEnds = {{first, second}};
    DrawOptions options;
    options.width = 448;
    options.height = 306;  // area 400 x 224, its middle at y 136
    options.addresses = true;
    Drawing drawing;
    std::string error;
    ASSERT_TRUE(DrawMap(map, texts, {}, PictureFormat::png, options, drawing, error)) << error;
    Pixels pixels;
    ASSERT_TRUE(ReadPng(drawing.bytes, pixels, error));
    EXPECT_EQ(darkIn(pixels, 28, 90) > 20, !first.empty()) << first;
    EXPECT_EQ(darkIn(pixels, 358, 420) > 20, !second.empty()) << second;
    EXPECT_EQ(darkIn(pixels, 100, 350), 0);
    EXPECT_EQ(darkIn(pixels, 0, 24) + darkIn(pixels, 425, 448), 0);
  }
  const StreetMap shortMap = FixtureMap({{0, 0, 100, 0, 3, 0}, {0, 0, 3, 0, 3, 0}}, {""});
  MapTexts texts = TextsOf(shortMap);
  texts.addressEnds = {{"", ""}, {"100 N", "198 N"}};
  DrawOptions options;
  options.width = 448;
  options.height = 306;
  options.addresses = true;
  Drawing drawing;
  std::string error;
  ASSERT_TRUE(DrawMap(shortMap, texts, {}, PictureFormat::png, options, drawing, error)) << error;
  Pixels pixels;
  ASSERT_TRUE(ReadPng(drawing.bytes, pixels, error));
  EXPECT_EQ(darkIn(pixels, 0, 448), 0);
}

// A label names its segment by its number in the map: an unnamed
// segment before it counts.
TEST(MapDrawing, ALabelNamesItsSegmentByItsNumberInTheMap) {
  const StreetMap map = FixtureMap({{0, 0, 100, 0, 3, 0}, {0, 50, 100, 50, 3, 1}}, {"", "ELM ST"});
  DrawOptions options;
  options.width = 400;
  Drawing drawing;
  std::string error;
  ASSERT_TRUE(DrawMap(map, TextsOf(map), {}, PictureFormat::recording, options, drawing, error)) << error;
  ASSERT_EQ(drawing.labels.size(), 1u);
  EXPECT_EQ(drawing.labels[0].outcome, LabelOutcome::placed);
  EXPECT_EQ(drawing.labels[0].segment, 1);
}

// The largest map: 4001 segments, each a run of its own unless it meets a
// segment of the same name.
TEST(MapDrawing, LabelsOfTheLargestMapNeverOverlapAndLeaveOutOnlyWhatHasNoPlace) {
  const StreetMap map = street_test::MapOfStreetText(street_bench::MakeLargestMap().streetText);
  ASSERT_EQ(map.SegmentCount(), 4001);
  DrawOptions options;
  options.width = 2000;
  Drawing drawing;
  std::string error;
  ASSERT_TRUE(DrawMap(map, TextsOf(map), {}, PictureFormat::recording, options, drawing, error)) << error;

  // The runs worked out here by brute force over the segments of each name.
  std::map<std::string, std::vector<int>> byName;
  for (int i = 0; i < map.SegmentCount(); ++i) byName[map.names->entries[map.segments->records[i].nameIndex]].push_back(i);
  std::vector<int> runOf(map.SegmentCount());
  int runs = 0;
  for (const auto& [name, members] : byName) {
    std::vector<int> group(members.size());
    for (std::size_t a = 0; a < members.size(); ++a) group[a] = int(a);
    auto meet = [&](int a, int b) {
      const auto& s = map.segments->records[a];
      const auto& t = map.segments->records[b];
      auto same = [](int x1, int y1, int x2, int y2) { return x1 == x2 && y1 == y2; };
      return same(s.coord1, s.coord2, t.coord1, t.coord2) || same(s.coord1, s.coord2, t.coord3, t.coord4) ||
             same(s.coord3, s.coord4, t.coord1, t.coord2) || same(s.coord3, s.coord4, t.coord3, t.coord4);
    };
    for (std::size_t a = 0; a < members.size(); ++a)
      for (std::size_t b = a + 1; b < members.size(); ++b)
        if (meet(members[a], members[b])) {
          const int from = group[b], to = group[a];
          for (int& g : group) if (g == from) g = to;
        }
    std::map<int, int> number;
    for (std::size_t a = 0; a < members.size(); ++a) {
      auto [found, added] = number.emplace(group[a], runs);
      if (added) ++runs;
      runOf[members[a]] = found->second;
    }
  }
  // Every run has its entries, placed or not.
  std::set<int> runsSeen;
  for (const LabelPlacement& label : drawing.labels) runsSeen.insert(runOf[label.segment]);
  EXPECT_EQ(int(runsSeen.size()), runs);

  std::vector<const LabelPlacement*> placed;
  for (const LabelPlacement& label : drawing.labels) {
    // Centred on its segment and never upside down; a straight label
    // along it, a bending one within the bend per letter.
    const auto& s = map.segments->records[label.segment];
    const Point a = drawing.frame.ToPicture(s.coord1, s.coord2), b = drawing.frame.ToPicture(s.coord3, s.coord4);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double across = std::fabs((b.x - a.x) * (label.centre.y - a.y) - (b.y - a.y) * (label.centre.x - a.x)) / length;
    EXPECT_LT(across, 0.01);
    EXPECT_GE(std::cos(label.angle), -1e-12);
    if (label.outcome == LabelOutcome::placed && label.glyphs.empty()) {
      EXPECT_NEAR(std::fabs(std::sin(label.angle - std::atan2(b.y - a.y, b.x - a.x))), 0.0, 1e-9);
    }
    for (std::size_t k = 1; k < label.glyphs.size(); ++k) {
      EXPECT_LE(std::fabs(std::remainder(label.glyphs[k].angle - label.glyphs[k - 1].angle, 2 * M_PI)),
                kMaxLetterBend + 1e-9);
    }
    switch (label.outcome) {
      case LabelOutcome::placed:
        for (const LabelPlacement* other : placed) ASSERT_FALSE(LabelsOverlap(label, *other));
        placed.push_back(&label);
        break;
      case LabelOutcome::noRoom:
        EXPECT_GT(label.width, label.stretchLength);
        break;
      case LabelOutcome::tooBent:
      case LabelOutcome::overlaps:
        EXPECT_LE(label.width, label.stretchLength);
        break;
    }
  }
  EXPECT_GT(placed.size(), 100u);
}

}  // namespace
}  // namespace streetmap
