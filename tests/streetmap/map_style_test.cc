#include "streetmap/draw/map_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace streetmap {
namespace {

// Straight-line distance in RGB space, from 0 to about 441.7 between black and white. Between
// (255, 136, 0) and (0, 170, 0) it is the root of 65025 + 1156, about 257.
double Distance(Colour a, Colour b) {
  return std::sqrt(std::pow(a.red - b.red, 2) + std::pow(a.green - b.green, 2) + std::pow(a.blue - b.blue, 2));
}

// Hue in degrees from -180 to 180 (red at 0) and lightness from 0 to 1, as
// HSL defines them; chroma is the highest channel less the lowest.
struct Hsl {
  double hue = 0;
  double lightness = 0;
  double chroma = 0;
};

Hsl HslOf(Colour c) {
  const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  Hsl hsl;
  hsl.lightness = (high + low) / 2;
  hsl.chroma = high - low;
  if (hsl.chroma == 0) return hsl;
  double sector;
  if (high == r) sector = std::fmod((g - b) / hsl.chroma + 6.0, 6.0);
  else if (high == g) sector = (b - r) / hsl.chroma + 2.0;
  else sector = (r - g) / hsl.chroma + 4.0;
  hsl.hue = sector * 60.0;
  if (hsl.hue > 180.0) hsl.hue -= 360.0;
  return hsl;
}

// Twelve bands of 30 degrees, the first red around 0; colours of little
// chroma (whites and greys) are a band of their own.
int HueBand(const Hsl& hsl) {
  if (hsl.chroma < 0.1) return -1;
  return static_cast<int>(std::fmod(hsl.hue + 375.0, 360.0) / 30.0);
}

TEST(MapStyle, HslOfKnownColours) {
  EXPECT_NEAR(HslOf(Colour{255, 0, 0}).hue, 0, 1e-9);
  EXPECT_NEAR(HslOf(Colour{255, 128, 0}).hue, 30.1, 0.1);
  EXPECT_NEAR(HslOf(Colour{255, 0, 128}).hue, -30.1, 0.1);
  EXPECT_NEAR(HslOf(Colour{0, 0, 255}).hue, -120, 1e-9);
  EXPECT_NEAR(HslOf(Colour{255, 255, 255}).lightness, 1, 1e-9);
  EXPECT_EQ(HueBand(HslOf(Colour{255, 0, 0})), 0);
  EXPECT_EQ(HueBand(HslOf(Colour{255, 255, 0})), 2);
  EXPECT_EQ(HueBand(HslOf(Colour{200, 200, 210})), -1);
}

// Class 0 to 15 in the order of a road map: the lower the number, the
// wider; from 0 to 7 the darker too, and the hue turns from red through
// orange to yellow; no two classes share a hue band and a lightness.
TEST(MapStyle, TheDefaultPaletteReadsInTheOrderOfARoadMap) {
  const MapStyle style;
  for (int a = 0; a < 16; ++a) {
    const Hsl first = HslOf(style.ForClass(a).colour);
    for (int b = a + 1; b < 16; ++b) {
      const Hsl second = HslOf(style.ForClass(b).colour);
      if (HueBand(first) != HueBand(second)) continue;
      EXPECT_GE(std::fabs(first.lightness - second.lightness), 0.06) << "classes " << a << " and " << b;
    }
  }
  for (int c = 1; c < kClassCount; ++c) {
    EXPECT_LE(style.ForClass(c).width, style.ForClass(c - 1).width) << "class " << c;
    EXPECT_LE(style.ForClass(c).labelSize, style.ForClass(c - 1).labelSize) << "class " << c;
  }
  EXPECT_GT(style.ForClass(1).width, style.ForClass(14).width + 4);
  for (int c = 1; c <= 7; ++c) {
    const Hsl lower = HslOf(style.ForClass(c - 1).colour), higher = HslOf(style.ForClass(c).colour);
    EXPECT_LT(lower.lightness, higher.lightness) << "class " << c;
    if (c <= 6) {
      EXPECT_LT(lower.hue, higher.hue) << "class " << c;
      EXPECT_GE(higher.hue, -20.0) << "class " << c;
      EXPECT_LE(higher.hue, 60.0) << "class " << c;
    }
  }
  EXPECT_EQ(style.ForClass(7).colour, kBackgroundColour);  // residential: white, cased in grey
}

// Each line stands out from the white ground, by its colour or by its
// casing, and from the magenta of the fault marks; a light colour has a
// darker casing.
TEST(MapStyle, EveryClassStandsOutFromTheGroundAndTheFaultMarks) {
  const MapStyle style;
  for (int c = 0; c < kClassCount; ++c) {
    const ClassStyle& s = style.ForClass(c);
    EXPECT_GT(s.width, 0.0);
    const Colour outline = s.casingWidth > 0 ? s.casing : s.colour;
    EXPECT_GT(Distance(outline, kBackgroundColour), 80.0) << "class " << c;
    EXPECT_GT(Distance(s.colour, kFaultColour), 80.0) << "class " << c;
    if (HslOf(s.colour).lightness >= 0.75) {
      ASSERT_GT(s.casingWidth, 0.0) << "class " << c;
      EXPECT_LT(HslOf(s.casing).lightness, HslOf(s.colour).lightness - 0.15) << "class " << c;
    }
    EXPECT_EQ(s.name, "");
  }
}

// Classes past the table are thin greys, neighbours in two shades.
TEST(MapStyle, ClassesPastTheTableAreThinGreys) {
  const MapStyle style;
  for (int c = 16; c < kClassCount; ++c) {
    const Hsl hsl = HslOf(style.ForClass(c).colour);
    EXPECT_LT(hsl.chroma, 0.1) << "class " << c;
    EXPECT_LE(style.ForClass(c).width, 1.5) << "class " << c;
    if (c + 1 < kClassCount) {
      EXPECT_GT(Distance(style.ForClass(c).colour, style.ForClass(c + 1).colour), 30.0) << "class " << c;
    }
  }
}

TEST(MapStyle, StyleTableSetsTheClassesItNames) {
  DiagnosticList report;
  // One text holds the allowed variations: a comment, an empty line, CRLF, leading blanks, a tab,
  // capitals, the greatest width and a last line without a newline.
  const MapStyle style = ReadStyleTable("# my colours\n\n12 #ff8800 2.5\r\n  0\t#0a0 7\n127 #FFFFFF 50", "my.style", report);
  EXPECT_EQ(report.Items().size(), 0u);
  EXPECT_EQ(style.ForClass(12).colour, (Colour{255, 136, 0}));
  EXPECT_EQ(style.ForClass(12).width, 2.5);
  // Each digit of the short form is doubled: #0a0 is #00aa00, and aa is 170.
  EXPECT_EQ(style.ForClass(0).colour, (Colour{0, 170, 0}));
  EXPECT_EQ(style.ForClass(0).width, 7.0);
  EXPECT_EQ(style.ForClass(127).colour, (Colour{255, 255, 255}));
  // A class the table leaves out keeps the default palette.
  EXPECT_EQ(style.ForClass(13).colour, MapStyle().ForClass(13).colour);
  EXPECT_EQ(ColourText(Colour{255, 136, 0}), "#ff8800");
}

// A style table is UTF-8 text: a byte-order mark at the start of the file,
// or of a line where a second file was joined on, is skipped.
TEST(MapStyle, AByteOrderMarkAtTheStartOfALineIsSkipped) {
  DiagnosticList report;
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, so the 3 would become part of \xBF.
  const MapStyle style =
      ReadStyleTable("\xEF\xBB\xBF" "3 #ff0000 2\n\xEF\xBB\xBF" "4 #00ff00 3\n", "bom.style", report);
  EXPECT_EQ(report.Items().size(), 0u);
  EXPECT_EQ(style.ForClass(3).colour, (Colour{255, 0, 0}));
  EXPECT_EQ(style.ForClass(3).width, 2.0);
  EXPECT_EQ(style.ForClass(4).colour, (Colour{0, 255, 0}));
  EXPECT_EQ(style.ForClass(4).width, 3.0);
}

// A name line names a class and leaves its colour; a colour line leaves
// its name; a light colour set so is cased in a darker shade of itself.
TEST(MapStyle, NameLinesNameTheClassesInTheLegend) {
  DiagnosticList report;
  const MapStyle style = ReadStyleTable(
      "7 = Bostadsgata \xC3\xA5 \xC3\xA4 \xC3\xB6\t \n"
      "  12\t=\tgata  utan namn\n"
      "12 #ffff99 3\n"
      "3 #0a78c8 5\n"
      "127 = \xC3\xA9" + std::string(kClassNameMax - 2, 'x') + "\n",
      "names.style", report);
  EXPECT_TRUE(report.Items().empty());
  EXPECT_EQ(style.ForClass(7).name, "Bostadsgata \xC3\xA5 \xC3\xA4 \xC3\xB6");
  EXPECT_EQ(style.ForClass(7).colour, MapStyle().ForClass(7).colour);
  EXPECT_EQ(style.ForClass(12).name, "gata  utan namn");
  EXPECT_EQ(style.ForClass(12).colour, (Colour{255, 255, 153}));
  EXPECT_EQ(style.ForClass(12).casing, (Colour{159, 159, 95}));  // 5/8 of each channel, rounded down
  EXPECT_EQ(style.ForClass(12).casingWidth, 1.0);
  EXPECT_EQ(style.ForClass(3).casingWidth, 0.0);  // lightness 0.41 needs none
  EXPECT_EQ(style.ForClass(127).name.size(), kClassNameMax);
  EXPECT_EQ(style.ForClass(4).name, "");
}

// The built-in table names the classes of the osm class map, as the
// manual's table gives them, and keeps the default colours.
TEST(MapStyle, TheOsmStyleNamesTheClassesOfTheOsmClassMap) {
  DiagnosticList report;
  const MapStyle style = ReadStyleTable(OsmStyleTable(), "osm", report);
  EXPECT_TRUE(report.Items().empty());
  const char* names[] = {"",           "motorway",    "trunk",   "primary",    "secondary", "tertiary",
                         "unclassified", "residential", "living street", "service", "pedestrian", "track",
                         "road",       "busway",      "path",    "other"};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(style.ForClass(c).name, names[c]) << "class " << c;
    EXPECT_EQ(style.ForClass(c).colour, MapStyle().ForClass(c).colour) << "class " << c;
    EXPECT_EQ(style.ForClass(c).width, MapStyle().ForClass(c).width) << "class " << c;
  }
  EXPECT_EQ(style.ForClass(16).name, "");
}

TEST(MapStyle, RefusedStyleLinesAreReportedWithTheirLineNumbers) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"128 #ffffff 1", "class number not from 0 to 127"},
      {"-1 #ffffff 1", "class number not from 0 to 127"},
      {"3a #ffffff 1", "class number not from 0 to 127"},
      {"12 red 1", "colour not in the form #rrggbb or #rgb"},
      {"12 #ff88 1", "colour not in the form #rrggbb or #rgb"},
      {"12 #ggffff 1", "colour not in the form #rrggbb or #rgb"},
      {"12 #ffffff 0", "line width not a number above 0 and at most 50"},
      {"12 #ffffff 51", "line width not a number above 0 and at most 50"},
      {"12 #ffffff 1e3", "line width not a number above 0 and at most 50"},
      {"12 #ffffff", "a style line is a class number, a colour and a width"},
      {"12 #ffffff 1 2", "a style line is a class number, a colour and a width"},
      {"12 #ffffff 1 = service", "a style line is a class number, a colour and a width"},
      {"12 =", "a name line is a class number, = and a name"},
      {"12 =  \t", "a name line is a class number, = and a name"},
      {"128 = road", "class number not from 0 to 127"},
      {"road = 12", "class number not from 0 to 127"},
      {"12 = a\x01b", "class name not printable UTF-8 text"},
      {"12 = \xC3(", "class name not printable UTF-8 text"},
      {"12 = \xC2\x85", "class name not printable UTF-8 text"},
      {"12 = Rue de l'\xC3\xA9glise, la grande rue du march\xC3\xA9", "class name longer than 40 bytes"},
  };
  for (const Case& c : cases) {
    DiagnosticList report;
    const MapStyle style = ReadStyleTable(std::string("1 #000000 1\n") + c.line + "\n", "s.txt", report);
    ASSERT_EQ(report.Items().size(), 1u) << c.line;
    EXPECT_EQ(report.Items()[0].line, 2) << c.line;
    EXPECT_EQ(report.Items()[0].fileName, "s.txt");
    EXPECT_EQ(report.Items()[0].severity, Severity::error);
    EXPECT_EQ(report.Items()[0].message, c.message) << c.line;
    EXPECT_EQ(style.ForClass(12).colour, MapStyle().ForClass(12).colour) << c.line;
    EXPECT_EQ(style.ForClass(12).name, "") << c.line;
  }
}

}  // namespace
}  // namespace streetmap
