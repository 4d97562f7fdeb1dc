// streetmap draw as a user runs it: the pictures it writes, looked at pixel
// by pixel, beside the same map rendered by librsvg from the SVG and by
// Chromium from the web page.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "streetmap/draw/map_drawing.h"
#include "streetmap/draw/map_style.h"
#include "streetmap/draw/svg_canvas.h"
#include "streetmap/streetmap_fixture.h"
#include "support/png_pixels.h"

namespace street_test {
namespace {

using streetmap::Colour;

// The path of a program on PATH, empty when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// One segment of class 3 from (0, 0) to (100, 100), drawn 400 x 300 with
// class 3 in a colour of the test's own. Where it lies is worked out in
// the drawing's unit test: from (91, 242) to (309, 24). Its label lies
// around the middle.
constexpr char kOneSegment[] = "0 0 100 100 3 MAIN ST\n";
constexpr char kStyle[] = "3 #0a78c8 5\n";
constexpr Colour kClass3{10, 120, 200};

int Difference(Colour a, Colour b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

class DrawTest : public StreetmapTest {
 protected:
  Pixels Picture(const std::string& name) {
    Pixels pixels;
    std::string error;
    EXPECT_TRUE(ReadPng(dir_.Read(name), pixels, error)) << name << ": " << error;
    return pixels;
  }
  // Runs headless Chromium on the page with `what` (--screenshot=..., --dump-dom),
  // under a deadline for the browser and all it starts.
  CommandResult Chromium(const std::string& page, const std::vector<std::string>& what, int width, int height) {
    const std::string timeout = FindProgram("timeout");
    std::vector<std::string> arguments = {"-k", "5", "60", chromium_, "--headless", "--disable-gpu", "--no-first-run",
                                          "--disable-background-networking", "--disable-component-update",
                                          "--disable-sync", "--hide-scrollbars",
                                          "--user-data-dir=" + (dir_ / "browser").string(),
                                          "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    if (geteuid() == 0) arguments.insert(arguments.begin() + 5, "--no-sandbox");
    arguments.insert(arguments.end(), what.begin(), what.end());
    arguments.push_back("file://" + (dir_ / page).string());
    CommandOptions options;
    options.deadlineSeconds = 90;
    return RunCommand(timeout, arguments, dir_.path(), options);
  }
  void DrawOneSegmentMap(Pixels& cairo);
  bool NeedChromium() {
    chromium_ = FindProgram("chromium");
    return !chromium_.empty();
  }
  std::string chromium_;
};

// The one-segment map drawn by streetmap as PNG, SVG and web page;
// cairo's picture, which the other renderers are held against.
void DrawTest::DrawOneSegmentMap(Pixels& cairo) {
  dir_.Write("streets.txt", kOneSegment);
  dir_.Write("style.txt", kStyle);
  for (const char* out : {"map.png", "map.svg", "map.html"}) {
    const CommandResult run =
        Streetmap({"draw", "streets.txt", "-o", out, "--width", "400", "--height", "300", "--style", "style.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  cairo = Picture("map.png");
}

// The segment and the background where they lie, and against cairo's own
// picture: the few pixels that differ are the edges of lines and letters,
// smoothed each renderer its own way.
void ExpectTheOneSegmentMap(const std::string& renderer, const Pixels& pixels, const Pixels& reference) {
  ASSERT_EQ(pixels.width, 400) << renderer;
  ASSERT_EQ(pixels.height, 300) << renderer;
  for (double t : {0.05, 0.15, 0.25, 0.75, 0.85, 0.95}) {  // the label lies around the middle
    EXPECT_LE(Difference(pixels.At(int(91 + 218 * t), int(242 - 218 * t)), kClass3), 8) << renderer << " t " << t;
    EXPECT_LE(Difference(pixels.At(int(91 + 218 * t), int(24 + 218 * t)), streetmap::kBackgroundColour), 8)
        << renderer << " t " << t;
  }
  int far = 0;
  long total = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const int d = Difference(pixels.At(x, y), reference.At(x, y));
      total += d;
      if (d > 64) ++far;
    }
  }
  EXPECT_LT(far, 400 * 300 / 200) << renderer << ": pixels far from cairo's";
  EXPECT_LT(double(total) / (400 * 300), 2.0) << renderer << ": mean difference";
}

TEST_F(DrawTest, CairoAndLibrsvgDrawTheSameOneSegmentMap) {
  Pixels cairo;
  ASSERT_NO_FATAL_FAILURE(DrawOneSegmentMap(cairo));
  const std::string rsvg = FindProgram("rsvg-convert");
  ASSERT_FALSE(rsvg.empty()) << "rsvg-convert (librsvg2-bin) is not installed";
  const CommandResult converted = RunCommand(rsvg, {"-w", "400", "-h", "300", "-o", "svg.png", "map.svg"}, dir_.path());
  ASSERT_EQ(converted.status, 0) << converted.err;
  ExpectTheOneSegmentMap("cairo", cairo, cairo);
  ExpectTheOneSegmentMap("librsvg", Picture("svg.png"), cairo);
}

TEST_F(DrawTest, ChromiumDrawsTheSameOneSegmentMapAsCairo) {
  if (!NeedChromium()) GTEST_SKIP() << "chromium is not installed: the web page is not compared";
  Pixels cairo;
  ASSERT_NO_FATAL_FAILURE(DrawOneSegmentMap(cairo));
  const CommandResult shot = Chromium("map.html", {"--screenshot=" + (dir_ / "html.png").string()}, 400, 300);
  ASSERT_EQ(shot.status, 0) << shot.err;
  ExpectTheOneSegmentMap("chromium", Picture("html.png"), cairo);
}

TEST_F(DrawTest, PageWorksInTheBrowserAndHoldsEachSegmentsLine) {
  if (!NeedChromium()) GTEST_SKIP() << "chromium is not installed: the web page is not tried in a browser";
  dir_.Write("streets.txt", "0 0 100 100 3a MAIN ST | 100 N 198 N 54021\n100 100 200 100 7 \"\n");
  ASSERT_EQ(Streetmap({"draw", "streets.txt", "-o", "map.html"}).status, 0);
  const CommandResult dom = Chromium("map.html", {"--dump-dom"}, 800, 600);
  ASSERT_EQ(dom.status, 0) << dom.err;
  // The page's script ran, and the hover text of each segment is in the DOM.
  EXPECT_NE(dom.out.find("data-ready=\"yes\""), std::string::npos) << dom.out.substr(0, 2000);
  EXPECT_NE(dom.out.find("data-line=\"line 1:     0     0   100   100     3a MAIN ST | 100 N 198 N 54021 \""),
            std::string::npos);
  EXPECT_NE(dom.out.find("data-line=\"line 2:   100   100   200   100     7  MAIN ST\""), std::string::npos);
}

// A name set letter by letter along the top of a circle of radius 60
// about (100, 120), each letter turned with the circle's tangent: cairo's
// canvas and librsvg's rendering of the SVG canvas put each letter in the
// same place, within the agreement of the one-segment map.
TEST_F(DrawTest, CairoAndLibrsvgSetALabelLetterByLetterAlike) {
  const std::string rsvg = FindProgram("rsvg-convert");
  ASSERT_FALSE(rsvg.empty()) << "rsvg-convert (librsvg2-bin) is not installed";
  const std::vector<std::string> letters = {"S", "j", "\xC3\xB6", "v", "\xC3\xA4", "g", "e", "n"};
  constexpr double kSize = 16, kAdvance = 10, kRadius = 60;
  std::vector<streetmap::PlacedGlyph> glyphs;
  double theta = -M_PI / 2 - letters.size() * kAdvance / kRadius / 2;
  for (const std::string& letter : letters) {
    glyphs.push_back({letter, streetmap::Point{100 + kRadius * std::cos(theta), 120 + kRadius * std::sin(theta)},
                      theta + M_PI / 2});
    theta += kAdvance / kRadius;
  }
  const auto paint = [&](streetmap::Canvas& canvas) {
    canvas.FillBackground(streetmap::kBackgroundColour);
    canvas.Glyphs(glyphs, kSize, streetmap::kTextColour);
  };
  std::string png, error;
  ASSERT_TRUE(streetmap::PaintPng(200, 100, paint, png, error)) << error;
  dir_.Write("cairo.png", png);
  streetmap::SvgCanvas svg(200, 100, "DejaVu Sans");
  paint(svg);
  dir_.Write("label.svg", svg.Finish());
  const CommandResult converted = RunCommand(rsvg, {"-w", "200", "-h", "100", "-o", "svg.png", "label.svg"}, dir_.path());
  ASSERT_EQ(converted.status, 0) << converted.err;
  const Pixels cairo = Picture("cairo.png"), librsvg = Picture("svg.png");
  ASSERT_EQ(librsvg.width, 200);
  ASSERT_EQ(librsvg.height, 100);
  for (const auto& [name, pixels] : {std::pair<const char*, const Pixels&>{"cairo", cairo}, {"librsvg", librsvg}}) {
    // Ink above the middle of each letter's baseline, in its own frame.
    for (const streetmap::PlacedGlyph& g : glyphs) {
      const double cx = g.origin.x + std::cos(g.angle) * 4 + std::sin(g.angle) * kSize * 0.3;
      const double cy = g.origin.y + std::sin(g.angle) * 4 - std::cos(g.angle) * kSize * 0.3;
      int dark = 0;
      for (int y = int(cy) - 4; y <= int(cy) + 4; ++y)
        for (int x = int(cx) - 4; x <= int(cx) + 4; ++x) dark += Difference(pixels.At(x, y), streetmap::kBackgroundColour) > 96;
      EXPECT_GT(dark, 2) << name << " " << g.text;
    }
    // Nothing below the circle's top band.
    for (int y = 90; y < 100; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(pixels.At(x, y), streetmap::kBackgroundColour) << name << " " << x << "," << y;
  }
  int far = 0;
  long total = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const int d = Difference(librsvg.At(x, y), cairo.At(x, y));
      total += d;
      if (d > 64) ++far;
    }
  }
  EXPECT_LT(far, 200 * 100 / 200) << "pixels far from cairo's";
  EXPECT_LT(double(total) / (200 * 100), 2.0) << "mean difference";
}

// Every format goes to standard output when it is a pipe: the bytes that
// the file of that format gets (a PDF's differ only in its dates), and no
// file is left beside the map.
TEST_F(DrawTest, EveryFormatGoesToStandardOutputThroughAPipe) {
  dir_.Write("streets.txt", "0 0 100 100 3 STORGATAN\n100 100 200 100 5 \xC5KERV\xC4GEN\n");
  struct Case {
    const char* format;
    std::string start;  // the format's own first bytes
    bool sameBytes;
  };
  const Case cases[] = {{"png", "\x89PNG\r\n\x1A\n", true},
                        {"svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", true},
                        {"html", "<!DOCTYPE html>\n", true},
                        {"pdf", "%PDF-", false}};
  for (const Case& c : cases) {
    const std::string file = std::string("map.") + c.format;
    ASSERT_EQ(Streetmap({"draw", "streets.txt", "--encoding", "CP1252", "-o", file}).status, 0) << c.format;
    const CommandResult run = Streetmap({"draw", "streets.txt", "--encoding", "CP1252", "-o", "-", "--format", c.format});
    EXPECT_EQ(run.status, 0) << c.format << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.format;
    EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << c.format << ": " << run.out.substr(0, 40);
    if (c.sameBytes) {
      EXPECT_EQ(run.out, dir_.Read(file)) << c.format;
    } else {
      EXPECT_EQ(run.out.size(), dir_.Read(file).size()) << c.format;
      EXPECT_NE(run.out.find("%%EOF"), std::string::npos);
    }
  }
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"map.html", "map.pdf", "map.png", "map.svg", "streets.txt"}));
}

// A name with letters that DejaVu Sans lacks is measured in the fonts that
// fontconfig finds for them: the picture is drawn all the same, the name
// in it as it was given.
TEST_F(DrawTest, ANameWithLettersTheFontLacksIsDrawnAllTheSame) {
  dir_.Write("streets.txt", "0 0 100 0 3 \xE6\x9D\xB1\xE4\xBA\xAC ST\n0 0 0 100 5 \xC3\x85SGATAN\n");
  for (const char* out : {"map.svg", "map.html"}) {
    const CommandResult run = Streetmap({"draw", "streets.txt", "--encoding", "UTF-8", "-o", out});
    ASSERT_EQ(run.status, 0) << out << ": " << run.err;
    EXPECT_EQ(run.err, "") << out;
    EXPECT_NE(dir_.Read(out).find(">\xE6\x9D\xB1\xE4\xBA\xAC ST</text>"), std::string::npos) << out;
    EXPECT_NE(dir_.Read(out).find(">\xC3\x85SGATAN</text>"), std::string::npos) << out;
  }
}

// Of the map area, the columns and the rows that hold a street's pixel.
std::pair<int, int> StreetColumnsAndRows(const Pixels& pixels) {
  EXPECT_EQ(pixels.width, 800);
  if (pixels.width != 800 || pixels.height < 60 + 752) return {0, 0};
  int columns = 0, rows = 0;
  for (int x = 24; x < 776; ++x) {
    for (int y = 60; y < 812; ++y) {
      if (pixels.At(x, y) != streetmap::kBackgroundColour) {
        ++columns;
        break;
      }
    }
  }
  for (int y = 60; y < 812; ++y) {
    for (int x = 24; x < 776; ++x) {
      if (pixels.At(x, y) != streetmap::kBackgroundColour) {
        ++rows;
        break;
      }
    }
  }
  return {columns, rows};
}

// The bundled example is a town that fills its picture: 900 by 900 map
// units drawn 800 wide make a map area of 752 x 752 pixels below the
// title band (36) and the margin (24), and streets cross nearly every one
// of its columns and rows; a street out at the edge of the coordinate
// range would squeeze the town into a few columns.
TEST_F(DrawTest, TheExampleTownFillsItsPicture) {
  CopyExample("streets.txt");
  CopyExample("mapinfo.txt");
  dir_.Write("far.txt", ReadExample("streets.txt") + "32767 -32768 32767 32767 4h FAR EDGE RD\n");
  for (const char* map : {"streets.txt", "far.txt"}) {
    const CommandResult run =
        Streetmap({"draw", map, "-i", "mapinfo.txt", "-o", "town.png", "--width", "800", "--style", "osm"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto [columns, rows] = StreetColumnsAndRows(Picture("town.png"));
    if (map == std::string("far.txt")) {
      EXPECT_LT(columns, 752 / 10);
      EXPECT_GT(rows, 752 * 9 / 10);  // FAR EDGE RD itself
    } else {
      EXPECT_GT(columns, 752 * 9 / 10);
      EXPECT_GT(rows, 752 * 9 / 10);
    }
  }
}

TEST_F(DrawTest, StreetFileInputShowsItsAddressRecords) {
  BuildExampleWithMapgen("town.str");
  for (const char* out : {"town.html", "town.pdf", "town.png"}) {
    const CommandResult run = Streetmap({"draw", "town.str", "-o", out, "--addresses", "--check", "--width", "600"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const std::string page = dir_.Read("town.html");
  EXPECT_NE(page.find("data-line=\"    0     0   100     0     3a MAIN ST | 100 N 198 N 54021 \""), std::string::npos);
  EXPECT_EQ(page.find("data-line=\"line "), std::string::npos);
  EXPECT_EQ(dir_.Read("town.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(Picture("town.png").width, 600);
}

// CP437 bytes 128 to 255 are its characters; a code page without them
// gives U+FFFD; bytes that XML cannot carry never reach the page.
TEST_F(DrawTest, NamesComeOutAsTheCodePagesCharactersAndTheXmlStaysWhole) {
  dir_.Write("streets.txt",
             "0 0 100 0 3 CAF\x82 \xB0\xB1\xDB\n"
             "100 0 200 0 5 A<&>'B\x01\x7F\x1B]]>\n"
             "0 0 0 100 7 \xFF\xFE\xE0\n");
  const std::string xmllint = FindProgram("xmllint");
  ASSERT_FALSE(xmllint.empty()) << "xmllint (libxml2-utils) is not installed";
  struct Case {
    const char* encoding;
    const char* first;  // the first name as the page shows it
  };
  for (const Case& c : {Case{"CP437", "CAF\xC3\xA9 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x88"},
                        Case{"ASCII", "CAF\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}) {
    for (const char* out : {"map.html", "map.svg", "map.png"}) {
      const CommandResult run = Streetmap({"draw", "streets.txt", "-o", out, "--encoding", c.encoding});
      ASSERT_EQ(run.status, 0) << c.encoding << " " << out << ": " << run.err;
    }
    for (const char* out : {"map.html", "map.svg"}) {
      const CommandResult parsed = RunCommand(xmllint, {"--noout", out}, dir_.path());
      EXPECT_EQ(parsed.status, 0) << c.encoding << " " << out << ": " << parsed.err;
      EXPECT_EQ(parsed.err, "");
    }
    const std::string page = dir_.Read("map.html");
    EXPECT_NE(page.find(std::string("3  ") + c.first + "\""), std::string::npos) << c.encoding;
    EXPECT_NE(page.find("A&lt;&amp;&gt;&#39;B"), std::string::npos) << c.encoding;
    EXPECT_EQ(page.find('\x01'), std::string::npos);
    EXPECT_EQ(page.find('\x1B'), std::string::npos);
  }
}

TEST_F(DrawTest, CheckMarksTheFaultsInTheirOwnColour) {
  // A zero-length segment, the same segment twice, and ends meeting nothing.
  dir_.Write("streets.txt", "0 0 100 0 3 A ST\n50 50 50 50 3 B ST\n0 0 100 0 3 A ST\n");
  auto faultPixels = [&](bool check) {
    std::vector<std::string> arguments = {"draw", "streets.txt", "-o", "map.png", "--width", "400"};
    if (check) arguments.push_back("--check");
    const CommandResult run = Streetmap(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("warning:") != std::string::npos, check) << run.err;
    const Pixels pixels = Picture("map.png");
    int count = 0;
    for (const Colour& colour : pixels.colours) count += Difference(colour, streetmap::kFaultColour) <= 8;
    return count;
  };
  EXPECT_GT(faultPixels(true), 50);
  EXPECT_EQ(faultPixels(false), 0);
}

TEST_F(DrawTest, FailuresLeaveNoPictureAndTheOldOneInPlace) {
  dir_.Write("streets.txt", kOneSegment);
  dir_.Write("bad.txt", "0 0 100 100 3 MAIN ST\n0 0 100\n");
  dir_.Write("style.txt", "3 blue 5\n");
  dir_.Write("map.svg", kOneSegment);
  std::filesystem::create_directory(dir_ / "dir.png");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"draw", "none.txt", "-o", "old.png"}, 1, "streetmap: none.txt: No such file or directory"},
      {{"draw", "bad.txt", "-o", "old.png"}, 1, "bad.txt:2:"},
      {{"draw", "streets.txt", "-o", "old.png", "--style", "style.txt"}, 1,
       "style.txt:1: error: colour not in the form #rrggbb or #rgb"},
      {{"draw", "streets.txt", "-o", "old.png", "--style", "none.txt"}, 1, "none.txt: No such file or directory"},
      {{"draw", "map.svg", "-o", "map.svg"}, 1, "map.svg"},
      {{"draw", "streets.txt", "-o", "dir.png"}, 1, "dir.png"},
      {{"draw", "streets.txt", "-o", "map.gif"}, 2, "map.gif: the output must end in .png, .svg, .pdf or .html"},
      {{"draw", "streets.txt"}, 2, "--output is required"},
      {{"draw", "streets.txt", "-o", "old.png", "--width", "5"}, 2, "--width"},
      {{"draw", "streets.txt", "-o", "old.png", "--width", "10000", "--height", "8000"}, 1,
       "old.png: a picture of 10000 x 8000 pixels is too large (at most 67108864 pixels"},
      {{"draw", "streets.txt", "-o", "old.png", "--encoding", "NO-SUCH-CODE"}, 2, "NO-SUCH-CODE"},
  };
  for (const Case& c : cases) {
    dir_.Write("old.png", "the old picture");
    const CommandResult run = Streetmap(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[1] << " " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir_.Read("old.png"), "the old picture");
    EXPECT_EQ(dir_.Read("map.svg"), kOneSegment);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "dir.png"));
    // Nothing else left behind: no temporary file.
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"bad.txt", "dir.png", "map.svg", "old.png", "streets.txt", "style.txt"}));
  }
}

}  // namespace
}  // namespace street_test
