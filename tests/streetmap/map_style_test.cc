/*
 * Checks the colours and widths that map classes are drawn with, both the default palette and a
 * palette changed by a style table. A default MapStyle is the yardstick: ReadStyleTable starts
 * from it, lays the accepted lines over it and puts refused lines into a DiagnosticList. The tests
 * read both results through ForClass, so a class that no accepted line sets must equal the
 * default.
 */
#include "streetmap/draw/map_style.h"

#include <gtest/gtest.h>

#include <cmath>

namespace streetmap {
namespace {

// Straight-line distance in RGB space, from 0 to about 441.7 between black and white. Between
// (255, 136, 0) and (0, 170, 0) it is the root of 65025 + 1156, about 257.
double Distance(Colour a, Colour b) {
  return std::sqrt(std::pow(a.red - b.red, 2) + std::pow(a.green - b.green, 2) + std::pow(a.blue - b.blue, 2));
}

TEST(MapStyle, NeighbouringClassesAndTheOtherColoursAreToldApart) {
  const MapStyle style;
  for (int c = 0; c < kClassCount; ++c) {
    const Colour colour = style.ForClass(c).colour;
    // The last class has no next one, so asking for c + 1 there would leave the range.
    if (c + 1 < kClassCount) {
      EXPECT_GT(Distance(colour, style.ForClass(c + 1).colour), 80.0) << "class " << c;
    }
    EXPECT_GT(Distance(colour, kBackgroundColour), 80.0) << "class " << c;
    EXPECT_GT(Distance(colour, kFaultColour), 80.0) << "class " << c;
    EXPECT_GT(style.ForClass(c).width, 0.0);
  }
  // The more important classes are drawn wider, their names larger.
  EXPECT_GT(style.ForClass(1).width, style.ForClass(100).width);
  EXPECT_GT(style.ForClass(1).labelSize, style.ForClass(100).labelSize);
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
  };
  for (const Case& c : cases) {
    DiagnosticList report;
    const MapStyle style = ReadStyleTable(std::string("1 #000000 1\n") + c.line + "\n", "s.txt", report);
    ASSERT_EQ(report.Items().size(), 1u) << c.line;
    EXPECT_EQ(report.Items()[0].line, 2) << c.line;
    EXPECT_EQ(report.Items()[0].fileName, "s.txt");
    EXPECT_EQ(report.Items()[0].severity, Severity::error);
    EXPECT_EQ(report.Items()[0].message, c.message) << c.line;
    // A refused line sets nothing, not even a colour that was valid when only the width was wrong.
    EXPECT_EQ(style.ForClass(12).colour, MapStyle().ForClass(12).colour) << c.line;
  }
}

}  // namespace
}  // namespace streetmap
