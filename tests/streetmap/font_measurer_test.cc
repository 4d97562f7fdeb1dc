#include "streetmap/draw/font_measurer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bench/bench_map.h"
#include "streetmap/draw_fixture.h"

namespace streetmap {
namespace {

using street_test::FixtureMap;
using street_test::FixtureSegment;

MapTexts TextsOf(const StreetMap& map, const std::vector<std::string>& names, const std::string& title) {
  MapTexts texts;
  texts.title = title;
  texts.names = names;
  texts.addressEnds.assign(map.segments->lastSegment + 1, {"100 N", "198 S"});
  return texts;
}

// The SVG of the vector module and that of the drawing module (pango
// through fontconfig) are the same bytes: every text measured alike, every
// letter of a label along its path where pango's advances put it.
void ExpectTheSameSvg(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options) {
  Drawing withPango, withHarfBuzz;
  std::string error;
  ASSERT_TRUE(DrawMaps(parts, title, PictureFormat::svg, options, withPango, error)) << error;
  const FontFiles files = BuiltInFontFiles();
  std::unique_ptr<FontMeasurer> measurer = FontMeasurer::Open(files, error);
  ASSERT_NE(measurer, nullptr) << error;
  DrawSvgPicture(parts, title, options, *measurer, files.family, withHarfBuzz);
  EXPECT_TRUE(measurer->MeasuredAll());
  EXPECT_EQ(withHarfBuzz.bytes, withPango.bytes);
  ASSERT_EQ(withHarfBuzz.labels.size(), withPango.labels.size());
  for (std::size_t i = 0; i < withPango.labels.size(); ++i) {
    const LabelPlacement &ours = withHarfBuzz.labels[i], &pangos = withPango.labels[i];
    EXPECT_EQ(ours.width, pangos.width) << i;
    EXPECT_EQ(ours.outcome, pangos.outcome) << i;
    ASSERT_EQ(ours.glyphs.size(), pangos.glyphs.size()) << i;
    for (std::size_t k = 0; k < pangos.glyphs.size(); ++k) {
      EXPECT_EQ(ours.glyphs[k].text, pangos.glyphs[k].text) << i << " " << k;
      EXPECT_EQ(ours.glyphs[k].origin.x, pangos.glyphs[k].origin.x) << i << " " << k;
      EXPECT_EQ(ours.glyphs[k].origin.y, pangos.glyphs[k].origin.y) << i << " " << k;
    }
  }
}

void ExpectTheSameSvg(const StreetMap& map, const MapTexts& texts, const DrawOptions& options) {
  ExpectTheSameSvg(PartsOfMap(map, texts, {}), texts.title, options);
}

// The letters of every label along a bending path, in reading order.
std::vector<std::string> BentLetters(const std::vector<MapPart>& parts, const std::string& title,
                                     const DrawOptions& options) {
  Drawing drawing;
  std::string error;
  EXPECT_TRUE(DrawMaps(parts, title, PictureFormat::recording, options, drawing, error)) << error;
  std::vector<std::string> letters;
  for (const LabelPlacement& label : drawing.labels) {
    for (const PlacedGlyph& glyph : label.glyphs) letters.push_back(glyph.text);
  }
  return letters;
}

// Streets of many short segments bending as real roads do, in one map
// coordinate system of metres: a ring road, a long avenue bowing north and
// winding lanes, named with Swedish and French letters, a kerned pair
// (AV, Ty), a ligature (ffi) and an a with its ring as a combining mark.
const std::vector<std::string> kCurvedNames = {"Ringv\xC3\xA4gen", "Drottninggatan", "\xC3\x85sgr\xC3\xA4nd",
                                               "Rue de l'\xC3\x89glise", "AVENUE Tyres\xC3\xB6",
                                               "Waffle Office Way", "Ma\xCC\x8Ala torg"};

std::vector<FixtureSegment> CurvedStreets(int dx, int nameShift) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<FixtureSegment> segments;
  const auto add = [&](const std::vector<Point>& points, int classNumber, int name) {
    for (std::size_t k = 1; k < points.size(); ++k) {
      segments.push_back(FixtureSegment{int(std::lround(points[k - 1].x)) + dx, int(std::lround(points[k - 1].y)),
                                        int(std::lround(points[k].x)) + dx, int(std::lround(points[k].y)), classNumber,
                                        (name + nameShift) % int(kCurvedNames.size())});
    }
  };
  std::vector<Point> ring, avenue;
  for (int k = 0; k <= 96; ++k) {
    ring.push_back({4000 + 1500 * std::cos(2 * kPi * k / 96), 4000 + 1500 * std::sin(2 * kPi * k / 96)});
  }
  for (int k = 0; k <= 250; ++k) avenue.push_back({600 + 25.0 * k, 4000 + 300 * std::sin(kPi * k / 250)});
  add(ring, 2, 0);
  add(avenue, 3, 1);
  for (int lane = 0; lane < 5; ++lane) {
    std::vector<Point> points;
    for (int k = 0; k <= 100; ++k) {
      const double along = 1200 + 50.0 * k;
      points.push_back({along, 700 + 1500.0 * lane + 80 * std::sin(2 * kPi * along / 800)});
    }
    add(points, 7, 2 + lane);
  }
  return segments;
}

TEST(FontMeasurer, SetsNamesAlongCurvedStreetsAsPangoDoes) {
  const StreetMap map = FixtureMap(CurvedStreets(0, 0), kCurvedNames);
  const MapTexts texts = TextsOf(map, kCurvedNames, "Kvarnby, v\xC3\xA4gkarta");
  DrawOptions options;
  options.width = 1200;
  options.labelSpacing = 150;
  // The test bends: names are set letter by letter, the marked a as one.
  const std::vector<std::string> letters = BentLetters(PartsOfMap(map, texts, {}), texts.title, options);
  EXPECT_GT(letters.size(), 100u);
  EXPECT_NE(std::find(letters.begin(), letters.end(), "\xC3\x85"), letters.end());
  EXPECT_NE(std::find(letters.begin(), letters.end(), "a\xCC\x8A"), letters.end());
  ExpectTheSameSvg(map, texts, options);
  options.addresses = true;
  options.width = 700;
  ExpectTheSameSvg(map, texts, options);
}

// The tiles of a directory drawn as one map: two parts side by side in the
// world's system, their names in other orders, their outlines dashed.
TEST(FontMeasurer, SetsATileDirectoryAsPangoDoes) {
  const StreetMap west = FixtureMap(CurvedStreets(0, 0), kCurvedNames);
  const StreetMap east = FixtureMap(CurvedStreets(0, 3), kCurvedNames);
  const MapTexts westTexts = TextsOf(west, kCurvedNames, ""), eastTexts = TextsOf(east, kCurvedNames, "");
  std::vector<MapPart> parts = {PartsOfMap(west, westTexts, {})[0], PartsOfMap(east, eastTexts, {})[0]};
  for (int t = 0; t < 2; ++t) {
    for (Point& end : parts[t].ends) end = Point{319000 + 8000 * t + end.x, 6390000 + end.y};
    parts[t].outline = Box{319000.0 + 8000 * t, 6390000, 327000.0 + 8000 * t, 6398000, false};
  }
  DrawOptions options;
  options.width = 1600;
  options.labelSpacing = 120;
  EXPECT_GT(BentLetters(parts, "G\xC3\xB6teborg \xE2\x80\x93 \xC3\xA4ldre stadsdelar", options).size(), 100u);
  ExpectTheSameSvg(parts, "G\xC3\xB6teborg \xE2\x80\x93 \xC3\xA4ldre stadsdelar", options);
}

// Names with letters of many widths, kerned pairs (AV, To, Ty) and
// ligatures (ffi), at the sizes of several classes, bold marks and title,
// addresses at both ends.
TEST(FontMeasurer, SetsEveryTextAsPangoDoes) {
  const std::vector<std::string> names = {"AVENUE DE LA GARE", "Tyresövägen", "\xC3\x85KERV\xC3\x84GEN",
                                          "Rue de l'\xC3\x89glise", "Waffle Office Way", "Torggatan 7"};
  const StreetMap map = FixtureMap({{0, 0, 400, 0, 1, 0},
                                    {0, 0, 0, 300, 3, 1},
                                    {400, 0, 400, 300, 5, 2},
                                    {0, 300, 400, 300, 7, 3},
                                    {0, 0, 400, 300, 11, 4},
                                    {400, 0, 0, 300, 12, 5}},
                                   names);
  DrawOptions options;
  options.width = 900;
  options.addresses = true;
  options.marks = {MapMark{Point{200, 150}, "Stortorget 1"}};
  ExpectTheSameSvg(map, TextsOf(map, names, "Gamla stan \xE2\x80\x93 Tyresö, Österåker och Täby"), options);
  options.width = 200;  // the title cut with an ellipsis
  ExpectTheSameSvg(map, TextsOf(map, names, "Gamla stan \xE2\x80\x93 Tyresö, Österåker och Täby"), options);
}

TEST(FontMeasurer, SetsTheLargestMapAsPangoDoes) {
  const StreetMap map = street_test::MapOfStreetText(street_bench::MakeLargestMap().streetText);
  MapTexts texts;
  for (int i = 0; i <= map.names->lastName; ++i) texts.names.push_back(map.names->entries[i]);
  DrawOptions options;
  options.width = 2000;
  ExpectTheSameSvg(map, texts, options);
}

// A letter that DejaVu Sans lacks is set by pango in another font: the
// measurer says its sizes are not the picture's.
TEST(FontMeasurer, TellsOfALetterTheFontLacks) {
  std::string error;
  std::unique_ptr<FontMeasurer> measurer = FontMeasurer::Open(BuiltInFontFiles(), error);
  ASSERT_NE(measurer, nullptr) << error;
  measurer->Measure("Storgatan \xC3\xA5\xC3\xA4\xC3\xB6 \xE2\x96\x91", 10, false);
  EXPECT_TRUE(measurer->MeasuredAll());
  measurer->Measure("\xE6\x9D\xB1\xE4\xBA\xAC", 10, false);  // Tokyo in kanji
  EXPECT_FALSE(measurer->MeasuredAll());
}

TEST(FontMeasurer, RefusesAFileThatIsNoFont) {
  std::string error;
  FontFiles files = BuiltInFontFiles();
  files.bold = STREET_SOURCE_DIR "/README.md";
  EXPECT_EQ(FontMeasurer::Open(files, error), nullptr);
  EXPECT_EQ(error, files.bold + ": not a font");
  files.bold = STREET_SOURCE_DIR "/no-such-font.ttf";
  EXPECT_EQ(FontMeasurer::Open(files, error), nullptr);
  EXPECT_EQ(error, files.bold + ": cannot be read");
}

}  // namespace
}  // namespace streetmap
