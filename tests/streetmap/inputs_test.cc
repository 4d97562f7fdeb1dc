// Inputs that are not what a command reads, or are but with a twist, as a
// user hands them over: a street text with a zero byte or a byte-order
// mark, the GIS files that export writes, values of a layer that would
// steer the terminal, and numbers on the command line.
#include <algorithm>
#include <string>
#include <vector>

#include "streetmap/streetmap_fixture.h"
#include "support/png_pixels.h"

namespace street_test {
namespace {

// A closed triangle whose first line holds a zero byte at offset 15,
// within the first 100 bytes: mapgen ignores the rest of that line.
const std::string kZeroByteText = std::string("0 0 10 0 3 A ST\0 junk\n", 22) +
                                  "10 0 10 10 3 B ST\n"
                                  "10 10 0 0 3 C ST\n";
const std::string kTriangle = "0 0 10 0 3 A ST\n10 0 10 10 3 B ST\n10 10 0 0 3 C ST\n";

// The lines of standard error that hold "error:".
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.find("error:") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST_F(StreetmapTest, AZeroByteInTheFirstLineLeavesAStreetTextAStreetText) {
  dir_.Write("in.txt", kZeroByteText);
  ASSERT_EQ(Mapgen("in.txt", "", "mapgen.str", false).status, 0);

  CommandResult check = Streetmap({"check", "in.txt"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err,
            "in.txt:1:16: warning: the line holds a zero byte: the rest of the line is ignored\n"
            "streetmap: 0 errors, 1 warning in in.txt\n");

  CommandResult build = Streetmap({"build", "in.txt", "-o", "build.str"});
  EXPECT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(dir_.Read("build.str"), dir_.Read("mapgen.str"));

  CommandResult info = Streetmap({"info", "in.txt"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.rfind("source: street text\nsegments: 3\nnames: 3\nbounding box: x 0 to 10, y 0 to 10\n", 0), 0u)
      << info.out;

  for (const char* out : {"in.svg", "in.geojson"}) {
    const std::string command = std::string(out).ends_with(".svg") ? "draw" : "export";
    CommandResult run = Streetmap({command, "in.txt", "-o", out});
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    EXPECT_TRUE(ErrorLines(run.err).empty()) << command << ": " << run.err;
    EXPECT_TRUE(dir_.Exists(out)) << command;
  }
}

// info of a street text tells the map that build makes of it, with the
// map information file of -i; a street text that mapgen refuses is
// refused with its errors.
TEST_F(StreetmapTest, InfoOfAStreetTextSummarisesItsMap) {
  dir_.Write("town.txt", "0 0 10 0 3b A ST | 100 N 198 N 54021\n10 0 10 10 7 \"\n-5 20 10 10 3b B ST | 0 . 0 . .\n");
  dir_.Write("town.inf", "Lakeside\n1.5\n-3000 3000\n0.25\n30\n55 30 25\n");
  CommandResult text = Streetmap({"info", "town.txt", "-i", "town.inf"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.out,
            "source: street text\n"
            "segments: 3\n"
            "names: 2\n"
            "bounding box: x -5 to 10, y 0 to 20\n"
            "title: Lakeside\n"
            "mileage scale: 1.5\n"
            "boundaries: -3000 3000\n"
            "travel cost: 0.25 $/mile\n"
            "mileage: 30 mi/gal\n"
            "speeds: 55 30 25 (highway, surface street, other)\n"
            "address parts: 1\n"
            "classes: 3b (2) 7 (1)\n");
  CommandResult json = Streetmap({"info", "--json", "town.txt"});
  EXPECT_EQ(json.status, 0) << json.err;
  for (const char* part :
       {"\"source\": \"street text\"", "\"segments\": 3", "\"address_parts\": 1", "\"title\": \"  \""}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
  }
  EXPECT_EQ(json.out.find("\"version\""), std::string::npos) << json.out;

  dir_.Write("bad.txt", "0 0 10 0 3 A ST\n1 2 3\n");
  CommandResult bad = Streetmap({"info", "bad.txt"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "bad.txt:2:6: error: line does not begin with four integers\n");
}

// Every GIS format that export writes, handed back where a map is read:
// one error that names it and the way out, nothing else.
TEST_F(StreetmapTest, AGisFileWhereAMapIsReadIsNamedInOneError) {
  dir_.Write("town.txt", kTriangle);
  const struct {
    const char* file;
    const char* kind;
  } formats[] = {
      {"roads.gpkg", "a GeoPackage"},    {"roads.geojson", "a GeoJSON file"}, {"roads.shp", "a Shapefile"},
      {"roads.fgb", "a FlatGeobuf file"}, {"roads.csv", "a CSV file"},
  };
  for (const auto& format : formats) {
    CommandResult exported = Streetmap({"export", "town.txt", "-o", format.file});
    ASSERT_EQ(exported.status, 0) << format.file << ": " << exported.err;
    const std::string error = std::string(format.file) + ": error: " + format.kind +
                              ", not a street map; make one with streetmap import";
    const std::vector<std::vector<std::string>> commands = {
        {"check", format.file},          {"info", format.file},
        {"draw", format.file, "-o", "out.png"}, {"export", format.file, "-o", "out.gpkg"},
        {"dump", format.file, "-o", "out.txt"}, {"build", format.file, "-o", "out.str"},
    };
    for (const std::vector<std::string>& command : commands) {
      CommandResult run = Streetmap(command);
      EXPECT_EQ(run.status, 1) << command[0] << " " << format.file;
      EXPECT_EQ(run.out, "") << command[0] << " " << format.file;
      EXPECT_EQ(ErrorLines(run.err), std::vector<std::string>{error}) << command[0] << " " << format.file << "\n"
                                                                       << run.err;
      for (const char* out : {"out.png", "out.gpkg", "out.txt", "out.str"}) EXPECT_FALSE(dir_.Exists(out)) << out;
    }
    // And import reads it back.
    CommandResult imported = Streetmap({"import", format.file, "-o", "back.txt"});
    EXPECT_EQ(imported.status, 0) << format.file << ": " << imported.err;
  }
}

TEST_F(StreetmapTest, AByteOrderMarkIsNamedOrSkipped) {
  dir_.Write("bom.txt", "\xEF\xBB\xBF" + kTriangle);
  dir_.Write("town.txt", kTriangle);
  dir_.Write("bom.inf", "\xEF\xBB\xBFLakeside\n1\n2 3\n0.25\n30\n55 30 25\n");
  dir_.Write("bom.style", "\xEF\xBB\xBF" "3 #ff0000 2\n");

  // A street text: mapgen does not skip the mark, so it is the error.
  const std::string error =
      "bom.txt:1:1: error: the file begins with a UTF-8 byte-order mark, which mapgen reads as part of the first "
      "line: save the file without it";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"check", "bom.txt"}, {"build", "bom.txt", "-o", "bom.str"}}) {
    CommandResult run = Streetmap(command);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_EQ(ErrorLines(run.err), std::vector<std::string>{error}) << command[0] << "\n" << run.err;
    EXPECT_EQ(run.err.find("four integers"), std::string::npos) << command[0];
  }
  EXPECT_FALSE(dir_.Exists("bom.str"));
  EXPECT_NE(Mapgen("bom.txt", "", "mapgen.str", false).status, 0);

  // A map information file: mapgen keeps the mark in the title; check says so.
  CommandResult info = Streetmap({"check", "town.txt", "-i", "bom.inf"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.err.find("bom.inf:1:1: warning: the file begins with a UTF-8 byte-order mark: its three bytes are "
                          "kept at the start of the title\n"),
            std::string::npos)
      << info.err;

  // A style table is UTF-8: the mark is skipped and its first line counts.
  CommandResult draw = Streetmap({"draw", "town.txt", "-o", "town.png", "--style", "bom.style"});
  EXPECT_EQ(draw.status, 0) << draw.err;
  EXPECT_EQ(draw.err, "");
}

// A layer of the terminal's escapes, 10 KB long, both as the layer's name
// and as a street name: the messages show them visibly, cut, with their
// length, and no escape reaches the terminal.
TEST_F(StreetmapTest, ValuesOfALayerAreShownVisiblyAndCut) {
  const std::string escapes = "\x1B]0;owned\x07\x1B[2J";  // a window title, a cleared screen
  const std::string value = escapes + std::string(10240, 'A');
  const std::string json = "\\u001b]0;owned\\u0007\\u001b[2J" + std::string(10240, 'A');
  dir_.Write("evil.geojson",
             "{\"type\": \"FeatureCollection\", \"name\": \"" + json +
                 "\", \"features\": [{\"type\": \"Feature\", \"properties\": {\"name\": \"" + json +
                 "\"}, \"geometry\": {\"type\": \"LineString\", \"coordinates\": [[0, 0], [100, 0]]}}]}");
  const std::string shown = "^[]0;owned^G^[[2J" + std::string(80 - escapes.size(), 'A') + "... (10254 bytes)";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"import", "evil.geojson", "-o", "out.str"},
       "streetmap: evil.geojson: layer " + shown + " is in longitude and latitude (WGS 84); rounded"},
      {{"import", "evil.geojson", "-o", "out.str", "--fit"},
       "streetmap: evil.geojson: feature 0: name \"" + shown + "\" is 10254 bytes in CP437, longer than 29\n"},
      {{"import", "evil.geojson", "-o", "out.str", "--layer", "roads"},
       "streetmap: evil.geojson: no layer roads (its layers: " + shown + ")\n"},
  };
  for (const auto& c : cases) {
    CommandResult run = Streetmap(c.arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err.substr(0, 300);
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err.substr(0, 300);
    EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 300);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err.substr(0, 300);
    EXPECT_FALSE(dir_.Exists("out.str"));
  }
}

// Numbers on the command line are decimal whole numbers; what is not one
// is told as what it is.
TEST_F(StreetmapTest, PictureSidesAreDecimalWholeNumbers) {
  dir_.Write("town.txt", kTriangle);
  const struct {
    const char* option;
    const char* value;
    const char* message;
  } refused[] = {
      {"--width", "1e3", "--width: 1e3: not a whole number"},
      {"--width", "12.5", "--width: 12.5: not a whole number"},
      {"--width", "100abc", "--width: 100abc: not a number"},
      {"--width", "abc", "--width: abc: not a number"},
      {"--width", "0x10", "--width: 0x10: not a decimal number"},
      {"--width", " 100", "--width:  100: not a number"},
      {"--width", "", "--width: an empty value is not a number"},
      {"--width", "15", "--width: 15: out of range 16..20000"},
      {"--width", "20001", "--width: 20001: out of range 16..20000"},
      {"--width", "-16", "--width: -16: out of range 16..20000"},
      {"--width", "99999999999999999999999", "--width: 99999999999999999999999: out of range 16..20000"},
      {"--height", "1e3", "--height: 1e3: not a whole number"},
      {"--height", "0X1f", "--height: 0X1f: not a decimal number"},
      {"--height", "16px", "--height: 16px: not a number"},
      {"--height", "\x1B[2J", "--height: ^[[2J: not a number"},
  };
  for (const auto& c : refused) {
    CommandResult run = Streetmap({"draw", "town.txt", "-o", "town.png", c.option, c.value});
    EXPECT_EQ(run.status, 2) << c.value;
    EXPECT_EQ(run.err.rfind(std::string("streetmap: ") + c.message + "\n", 0), 0u) << run.err;
    EXPECT_FALSE(dir_.Exists("town.png")) << c.value;
  }
  // Taken in decimal: a leading zero is no octal, a plus sign is allowed.
  const struct {
    const char* width;
    const char* height;
    int pixelsWide;
    int pixelsHigh;
  } taken[] = {{"016", "020", 16, 20}, {"+40", "0030", 40, 30}};
  for (const auto& c : taken) {
    CommandResult run = Streetmap({"draw", "town.txt", "-o", "town.png", "--width", c.width, "--height", c.height});
    ASSERT_EQ(run.status, 0) << run.err;
    Pixels pixels;
    std::string error;
    ASSERT_TRUE(ReadPng(dir_.Read("town.png"), pixels, error)) << error;
    EXPECT_EQ(pixels.width, c.pixelsWide) << c.width;
    EXPECT_EQ(pixels.height, c.pixelsHigh) << c.height;
  }
}

}  // namespace
}  // namespace street_test
