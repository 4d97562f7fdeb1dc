#include "streetmap/draw/font_measurer.h"

#include <gtest/gtest.h>

#include "bench/bench_map.h"
#include "streetmap/draw_fixture.h"

namespace streetmap {
namespace {

using street_test::FixtureMap;

MapTexts TextsOf(const StreetMap& map, const std::vector<std::string>& names, const std::string& title) {
  MapTexts texts;
  texts.title = title;
  texts.names = names;
  texts.addressEnds.assign(map.segments->lastSegment + 1, {"100 N", "198 S"});
  return texts;
}

// The SVG of the vector module and that of the drawing module (pango
// through fontconfig) are the same bytes: every text measured alike.
void ExpectTheSameSvg(const StreetMap& map, const MapTexts& texts, const DrawOptions& options) {
  Drawing withPango, withHarfBuzz;
  std::string error;
  ASSERT_TRUE(DrawMap(map, texts, {}, PictureFormat::svg, options, withPango, error)) << error;
  const FontFiles files = BuiltInFontFiles();
  std::unique_ptr<FontMeasurer> measurer = FontMeasurer::Open(files, error);
  ASSERT_NE(measurer, nullptr) << error;
  DrawSvgPicture(map, texts, {}, options, *measurer, files.family, withHarfBuzz);
  EXPECT_TRUE(measurer->MeasuredAll());
  EXPECT_EQ(withHarfBuzz.bytes, withPango.bytes);
  ASSERT_EQ(withHarfBuzz.labels.size(), withPango.labels.size());
  for (std::size_t i = 0; i < withPango.labels.size(); ++i) {
    EXPECT_EQ(withHarfBuzz.labels[i].width, withPango.labels[i].width) << i;
    EXPECT_EQ(withHarfBuzz.labels[i].outcome, withPango.labels[i].outcome) << i;
  }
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
