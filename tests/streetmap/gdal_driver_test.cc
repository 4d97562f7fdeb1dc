// The GDAL driver StreetFile through GDAL's own programs, with the build's
// plugin named by GDAL_DRIVER_PATH: ogrinfo reads a street file as any
// layer, ogr2ogr takes it to a GeoPackage that export would write, and
// brings a layer back as the street file that import makes of it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_map.h"
#include "streetmap/streetmap_fixture.h"
#include "support/street_file_reading.h"

namespace street_test {
namespace {

// One line of a street text: its end points and its name (a ditto mark
// gives the name of the line before).
struct TextSegment {
  // First end point as x, y, then the second as x, y, in the order the text line gives them.
  std::array<int, 4> coords;
  // Spelled out even where the text has a ditto mark, so tests can compare it directly.
  std::string name;
};

// Derives the expected values from the street text itself, so the driver's output is checked
// against a source that has not passed through the driver. The first line must spell out its name,
// since a ditto mark takes it from the segment stored just before. The four numbers and the name
// are kept; the class word and the address part are dropped.
std::vector<TextSegment> ReadStreetText(const std::string& text) {
  std::vector<TextSegment> segments;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at the newline alone, so a text with CR LF line ends leaves a carriage return
    // here. On a line without addresses it would stick to the name, and a ditto mark would no
    // longer compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The address part begins at the bar. Without a bar find gives npos and substr keeps the whole
    // line. For example, 300 0 400 0 3a " | 400 N 498 N 54022 is cut to 300 0 400 0 3a " with a
    // trailing blank.
    std::istringstream words(line.substr(0, line.find('|')));
    TextSegment segment;
    std::string classWord;
    // The class word is read only to move the stream past it, so that the name is what remains.
    words >> segment.coords[0] >> segment.coords[1] >> segment.coords[2] >> segment.coords[3] >> classWord;
    std::string name;
    // The rest of the line is taken in one piece because names contain blanks, as MAIN ST does;
    // reading with >> would stop at MAIN. The blanks left before the bar are trimmed next.
    std::getline(words >> std::ws, name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The name before has itself been resolved already, so a run of ditto marks carries the same
    // name down through all its lines.
    segment.name = name == "\"" ? segments.back().name : name;
    segments.push_back(segment);
  }
  return segments;
}

// "Extent: (-500.000000, -500.000000) - (400.000000, 400.000000)" of the
// segments' end points.
std::string ExtentLine(const std::vector<std::array<int, 4>>& segments) {
  // The bounds start at the opposite ends of the signed 16-bit range, so the first segment
  // replaces all four. The list must not be empty, or the inverted start values would be printed.
  int xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
  for (const auto& s : segments) {
    xMin = std::min({xMin, s[0], s[2]});
    xMax = std::max({xMax, s[0], s[2]});
    yMin = std::min({yMin, s[1], s[3]});
    yMax = std::max({yMax, s[1], s[3]});
  }
  // ogrinfo prints the extent with six decimals, and the coordinates are whole numbers, so
  // appending the zeros gives the same text: -500 becomes -500.000000.
  auto real = [](int value) { return std::to_string(value) + ".000000"; };
  return "Extent: (" + real(xMin) + ", " + real(yMin) + ") - (" + real(xMax) + ", " + real(yMax) + ")";
}

// The fields of export's layer with address records, as ogrinfo lists them.
const char kStreetFields[] =
    "segment: Integer (0.0)\n"
    "name: String (0.0)\n"
    "name_index: Integer (0.0)\n"
    "class_number: Integer (0.0)\n"
    "class_letter: String (0.0)\n"
    "first_address: Integer (0.0)\n"
    "first_suffix: String (0.0)\n"
    "second_address: Integer (0.0)\n"
    "second_suffix: String (0.0)\n"
    "zip_code: String (0.0)\n";

// Runs GDAL's command line programs in the test's temporary directory, so tests name their files
// without a path. Gdal returns status and both output streams for tests that expect failure or
// warnings, while Report is for ogrinfo calls that must succeed and whose text is to be compared.
class GdalDriverTest : public StreetmapTest {
 protected:
  // ogrinfo or ogr2ogr of the system, with the build's driver.
  CommandResult Gdal(const std::string& program, const std::vector<std::string>& arguments) {
    CommandOptions options;
    // This points GDAL at the build's plugin directory, so the driver under test is loaded without
    // being installed.
    options.environment = {std::string("GDAL_DRIVER_PATH=") + STREET_GDAL_PLUGINS};
#ifdef STREET_GDAL_PRELOAD
    // A sanitized driver in a program that is not.
    options.environment.push_back(std::string("LD_PRELOAD=") + STREET_GDAL_PRELOAD);
    // Leak checking would also cover what the unsanitized host program leaves allocated at exit,
    // and could turn a successful run into a failing status.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    return RunCommand("/usr/bin/" + program, arguments, dir_.path(), options);
  }
  // ogrinfo's report, without its first line, which names the file.
  std::string Report(const std::vector<std::string>& arguments) {
    // The status is checked with EXPECT because a gtest ASSERT needs a function that returns void.
    // After a failure the text is still returned, and the caller's own checks run on it.
    CommandResult result = Gdal("ogrinfo", arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    // Dropping the file's name makes reports of two different files comparable. If there is no
    // newline, find gives npos, adding 1 wraps to 0 and the whole output is returned.
    return result.out.substr(result.out.find('\n') + 1);
  }
  bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(GdalDriverTest, OgrinfoSummarisesTheExampleAndTheLargestMap) {
  BuildExampleWithMapgen();
  // The expected count and extent come from the source text, not from the built file.
  const std::vector<TextSegment> example = ReadStreetText(ReadExample("streets.txt"));
  const street_bench::BenchMap largest = street_bench::MakeLargestMap();
  dir_.Write("largest.txt", largest.streetText);
  dir_.Write("largest.inf", largest.mapInfo);
  // The field list checked below includes the address and zip code fields, so the largest map is
  // built with -a like the layout it is compared with.
  ASSERT_EQ(Streetmap({"build", "largest.txt", "-i", "largest.inf", "-o", "largest.str", "-a"}).status, 0);
  const std::vector<TextSegment> big = ReadStreetText(largest.streetText);
  // Guards the yardstick itself: if the reader above lost or added lines, the count expected of
  // ogrinfo would be wrong as well.
  ASSERT_EQ(static_cast<int>(big.size()), street_bench::kBenchSegments);

  // Both maps go through the same checks. The pairs hold pointers so that the segment lists are
  // not copied.
  for (const auto& [file, segments] : {std::pair{"town.str", &example}, std::pair{"largest.str", &big}}) {
    SCOPED_TRACE(file);
    CommandResult result = Gdal("ogrinfo", {"-ro", "-al", "-so", file});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::array<int, 4>> coords;
    for (const TextSegment& s : *segments) coords.push_back(s.coords);
    const std::string& out = result.out;
    // Naming the driver in the expected text proves that StreetFile opened the file and not some
    // other driver that might accept it.
    EXPECT_TRUE(Has(out, std::string("Open of `") + file + "'\n      using driver `StreetFile' successful.\n"));
    // One joined string is searched for, so the count and the extent must follow directly on the
    // streets layer's name and cannot be matched in the map_info layer's part.
    EXPECT_TRUE(Has(out, "Layer name: streets\nGeometry: Line String\nFeature Count: " +
                             std::to_string(segments->size()) + "\n" + ExtentLine(coords) + "\n"));
    EXPECT_TRUE(Has(out, "ENGCRS[\"streetmap map units\""));
    EXPECT_TRUE(Has(out, kStreetFields));
    // The map's general information is a second layer without geometry and with a single feature.
    EXPECT_TRUE(Has(out, "Layer name: map_info\nGeometry: None\nFeature Count: 1\n"));
  }
}

TEST_F(GdalDriverTest, OgrinfoShowsOneFeatureAndTheMapInformation) {
  BuildExampleWithMapgen();
  // Line 4 of the example: 300 0 400 0 3a " | 400 N 498 N 54022, of MAIN ST.
  EXPECT_EQ(Report({"-ro", "-q", "town.str", "streets", "-fid", "3"}),
            "Layer name: streets\n"
            "OGRFeature(streets):3\n"
            "  segment (Integer) = 3\n"
            "  name (String) = MAIN ST\n"
            "  name_index (Integer) = 0\n"
            "  class_number (Integer) = 3\n"
            "  class_letter (String) = a\n"
            "  first_address (Integer) = 400\n"
            "  first_suffix (String) = N\n"
            "  second_address (Integer) = 498\n"
            "  second_suffix (String) = N\n"
            "  zip_code (String) = 54022\n"
            "  LINESTRING (300 0,400 0)\n\n");
  // The single record of this layer has id 0. Numbers such as 1.25 are String fields here, so the
  // digits are compared as text, without any rounding.
  EXPECT_EQ(Report({"-ro", "-q", "town.str", "map_info"}),
            "Layer name: map_info\n"
            "OGRFeature(map_info):0\n"
            "  title (String) = Lakeside Township, street map\n"
            "  mileage_scale (String) = 1.25\n"
            "  boundary1 (Integer) = -3000\n"
            "  boundary2 (Integer) = 3000\n"
            "  travel_cost (String) = 0.31\n"
            "  mileage (String) = 27.5\n"
            "  speed_highway (String) = 55\n"
            "  speed_surface (String) = 30\n"
            "  speed_other (String) = 25\n\n");
  // A feature id past the last segment is no feature.
  CommandResult past = Gdal("ogrinfo", {"-ro", "-q", "town.str", "streets", "-fid", "36"});
  // Only the absence of a feature is checked, not the program's status. Ids count from 0, so id 36
  // is the first one past a map of 36 segments.
  EXPECT_FALSE(Has(past.out, "OGRFeature"));
}

// A map placed on the earth: import of a curved road in longitude and
// latitude with --fit leaves town.prj and town.wld beside it.
void WritePlacedRoads(const TempDir& dir) {
  // Builds three roads as one GeoJSON collection. Tests with --class-map osm rely on the highway
  // property, and those with names rely on the letters outside ASCII.
  nlohmann::json features = nlohmann::json::array();
  const char* names[] = {"Götgatan", "Åsögatan", "Renée Väg"};
  for (int road = 0; road < 3; ++road) {
    nlohmann::json line = nlohmann::json::array();
    for (int k = 0; k <= 40; ++k) {
      // Each road has 41 points from longitude 18.07 to 18.086, which lies in UTM zone 34 (18 to
      // 24 degrees east), the zone the round trip test looks for. The roads share one sine wave
      // and lie 0.002 degrees apart, so they stay parallel and do not meet.
      line.push_back({18.07 + 0.0004 * k, 59.31 + 0.002 * road + 0.0003 * std::sin(k / 6.0)});
    }
    features.push_back({{"type", "Feature"},
                        {"properties", {{"name", names[road]}, {"highway", road == 0 ? "primary" : "residential"}}},
                        {"geometry", {{"type", "LineString"}, {"coordinates", line}}}});
  }
  dir.Write("roads.geojson", nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump());
}

// Takes each map to a GeoPackage twice, by the driver and by export, compares the two, then turns
// the driver's copy back into a street file that must equal the first byte for byte. The town
// stays in map units; the placed map goes out in its projected system and needs its placement
// undone on the way back.
TEST_F(GdalDriverTest, GeoPackageThroughTheDriverIsExportsAndComesBackByteForByte) {
  BuildExampleWithMapgen();
  WritePlacedRoads(dir_);
  CommandResult placed = Streetmap({"import", "roads.geojson", "-o", "placed.str", "--fit", "--class-map", "osm"});
  ASSERT_EQ(placed.status, 0) << placed.err;
  // Both companions must exist here, since the files written on the way back are compared with
  // them at the end.
  ASSERT_TRUE(dir_.Exists("placed.prj") && dir_.Exists("placed.wld"));
  // The placement import chose, which brings the placed layer back.
  const std::string said = "fitted into the map's coordinates with --geotransform ";
  ASSERT_TRUE(Has(placed.err, said)) << placed.err;
  // The value runs from the end of the known phrase to the line's end, without the newline,
  // because it is passed on as the value of GEOTRANSFORM=.
  const std::size_t from = placed.err.find(said) + said.size();
  const std::string transform = placed.err.substr(from, placed.err.find('\n', from) - from);
  for (const char* map : {"town", "placed"}) {
    SCOPED_TRACE(map);
    const std::string str = std::string(map) + ".str";
    // ogr2ogr takes the destination before the source.
    CommandResult copy = Gdal("ogr2ogr", {"-f", "GPKG", "driver.gpkg", str});
    ASSERT_EQ(copy.status, 0) << copy.err;
    ASSERT_EQ(Streetmap({"export", str, "-o", "export.gpkg"}).status, 0);
    // Feature for feature, field for field, the geometry in the same system.
    const std::string driver = Report({"-ro", "-al", "driver.gpkg"});
    // Report has cut the first line, which holds the differing file names, so the rest can be
    // compared whole.
    EXPECT_EQ(driver, Report({"-ro", "-al", "export.gpkg"}));
    // Equal reports could still both be wrong, so one known fact of each map is pinned: a street
    // of the town at its map coordinates, and the projected system of the placed map.
    EXPECT_TRUE(Has(driver, std::string(map) == "town" ? "LINESTRING (300 0,400 0)" : "PROJCRS[\"WGS 84 / UTM zone 34N\""));

    std::vector<std::string> back = {"-f", "StreetFile", "back.str", "driver.gpkg"};
    const bool town = std::string(map) == "town";
    // The town needs its address records asked for; the placed map needs the same placement import
    // chose, or its projected metres would not return to the original map units.
    back.insert(back.end(), {"-lco", town ? "ADDRESSES=YES" : "GEOTRANSFORM=" + transform});
    CommandResult returned = Gdal("ogr2ogr", back);
    ASSERT_EQ(returned.status, 0) << returned.err;
    // An empty error stream means that the way back gave no warning, such as one of snapped
    // points.
    EXPECT_EQ(returned.err, "");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(dir_.Read("back.str") == dir_.Read(str));
    // A map in plain map units gets no .prj beside it; only the placed one does.
    EXPECT_EQ(dir_.Exists("back.prj"), !town);
    if (!town) {
      EXPECT_EQ(dir_.Read("back.wld"), dir_.Read("placed.wld"));
      EXPECT_EQ(dir_.Read("back.prj"), dir_.Read("placed.prj"));
    }
    // Both rounds use the same output names, so they are cleared in between. Removing a name that
    // does not exist, such as back.prj after the town, returns false without an error.
    for (const char* name : {"driver.gpkg", "export.gpkg", "back.str", "back.prj", "back.wld"}) {
      std::filesystem::remove(dir_ / name);
    }
  }
}

// A layer in map units with class words and addresses, as a user keeps
// one (units.geojson), and the same with a park among the roads
// (mixed.geojson, its feature 2).
void WriteUnitRoads(const TempDir& dir) {
  // In map units, named as export names them (any other GeoJSON is
  // longitude and latitude).
  const std::string mapUnits = nlohmann::json(
      "LOCAL_CS[\"streetmap map units\",LOCAL_DATUM[\"street map\",32767],UNIT[\"map unit\",1],"
      "AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]").dump();
  // The coordinate system's name is spliced in already quoted and escaped by dump(), so the text
  // around it adds no quotes. Storgatan has four points and becomes segments 0 to 2, Kyrkvägen two
  // points and becomes segment 3, the id that the encoding test asks for.
  dir.Write("units.geojson",
             R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":)" + mapUnits + "}},"
             R"("features":[)"
             R"({"type":"Feature","properties":{"street":"Storgatan","class":"3a","first_address":2,)"
             R"("first_suffix":"","second_address":48,"second_suffix":"B","zip_code":"11122"},)"
             R"("geometry":{"type":"LineString","coordinates":[[0,0],[120,5],[260,-3],[400,0]]}},)"
             R"({"type":"Feature","properties":{"street":"Kyrkvägen","class":"12","first_address":1,)"
             R"("first_suffix":"","second_address":9,"second_suffix":"","zip_code":"11123"},)"
             R"("geometry":{"type":"LineString","coordinates":[[400,0],[400,300]]}}]})");
  // The same with a park among the roads.
  std::string mixed = dir.Read("units.geojson");
  // The last ]} of the text closes the feature list and the collection, so inserting before it,
  // with a leading comma, appends a third feature. Counted from 0, as the messages for GeoJSON do,
  // it is feature 2.
  mixed.insert(mixed.rfind("]}"),
               R"(,{"type":"Feature","properties":{"street":"Slottsparken","class":"14"},)"
               R"("geometry":{"type":"Polygon","coordinates":[[[0,10],[50,10],[50,60],[0,10]]]}})");
  dir.Write("mixed.geojson", mixed);
}

// The same layer and the same choices, once as import's options and once
// as the driver's creation options.
struct ChoiceCase {
  // Shown in the failure trace; the value "lines only" also selects an extra check in the loop.
  const char* what;
  // Follows import -o import.str: the source and its options.
  std::vector<std::string> import;
  // Follows -f StreetFile driver.str: the same source, with -lco for layer options and -dsco for
  // those of the whole file.
  std::vector<std::string> ogr2ogr;
  // Extensions of the companions that must be equal too; empty when the map is not placed.
  std::vector<std::string> files;  // beside the street file
};

// Runs each case through import and through ogr2ogr and expects equal street files, equal
// companions and the same notices.
TEST_F(GdalDriverTest, Ogr2ogrMakesWhatImportMakes) {
  WritePlacedRoads(dir_);
  WriteUnitRoads(dir_);
  // The map information, in the file's code page (CP437: Å is 0x8F).
  const std::string parameters = "\r\n1.25\r\n-3000 3000\r\n0.31\r\n27.5\r\n55 30 25\r\n";
  // The literal is split after \x8f because a hex escape takes in all hex digits that follow, and
  // the b of "by" is one.
  dir_.Write("lakeside.inf", "Lakeside \x8f" "by, street map" + parameters);
  dir_.Write("plain.inf", "Plain" + parameters);
  // In the last case the two sides differ on purpose: import reads the title from lakeside.inf in
  // CP437, while the driver takes the other values from plain.inf and the title from TITLE= in
  // UTF-8. The files can only be equal if the title is converted to the code page and replaces
  // "Plain".
  const ChoiceCase cases[] = {
      {"fitted, classes by the osm table",
       {"roads.geojson", "--fit", "--class-map", "osm"},
       {"roads.geojson", "-lco", "FIT=YES", "-lco", "CLASS_MAP=osm"},
       {".prj", ".wld"}},
      {"fitted, snapped and simplified",
       {"roads.geojson", "--fit", "--class-map", "osm", "--snap", "2", "--simplify", "1.5"},
       {"roads.geojson", "-lco", "FIT=YES", "-lco", "CLASS_MAP=osm", "-lco", "SNAP=2", "-lco", "SIMPLIFY=1.5"},
       {".prj", ".wld"}},
      {"reprojected and placed",
       {"roads.geojson", "--t-srs", "EPSG:32634", "--geotransform", "320000,6577000,2", "--class-map", "osm"},
       {"roads.geojson", "-t_srs", "EPSG:32634", "-lco", "GEOTRANSFORM=320000,6577000,2", "-lco", "CLASS_MAP=osm"},
       {".prj", ".wld"}},
      {"map units, named and classed by fields, with addresses",
       {"units.geojson", "--name-field", "street", "--class-field", "class", "-a"},
       {"units.geojson", "-lco", "NAME_FIELD=street", "-lco", "CLASS_FIELD=class", "-lco", "ADDRESSES=YES"},
       {}},
      {"names in ISO-8859-1",
       {"units.geojson", "--name-field", "street", "--encoding", "ISO-8859-1"},
       {"units.geojson", "-lco", "NAME_FIELD=street", "-dsco", "ENCODING=ISO-8859-1"},
       {}},
      {"lines only",
       {"mixed.geojson", "--name-field", "street", "--lines-only"},
       {"mixed.geojson", "-lco", "NAME_FIELD=street", "-lco", "LINES_ONLY=YES"},
       {}},
      {"the map information of a file",
       {"units.geojson", "--name-field", "street", "-i", "lakeside.inf"},
       {"units.geojson", "-lco", "NAME_FIELD=street", "-dsco", "MAP_INFO=lakeside.inf"},
       {}},
      {"the title alone, in UTF-8",
       {"units.geojson", "--name-field", "street", "-i", "lakeside.inf"},
       {"units.geojson", "-lco", "NAME_FIELD=street", "-dsco", "MAP_INFO=plain.inf", "-dsco",
        "TITLE=Lakeside Åby, street map"},
       {}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> import = {"import", "-o", "import.str"};
    import.insert(import.end(), c.import.begin(), c.import.end());
    CommandResult imported = Streetmap(import);
    ASSERT_EQ(imported.status, 0) << imported.err;
    std::vector<std::string> copy = {"-f", "StreetFile", "driver.str"};
    copy.insert(copy.end(), c.ogr2ogr.begin(), c.ogr2ogr.end());
    CommandResult copied = Gdal("ogr2ogr", copy);
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_TRUE(dir_.Read("driver.str") == dir_.Read("import.str"));
    // What import says it did, the driver says as a warning.
    const std::string snapped = "streetmap: snapped ";
    // Only the cases in which import reports snapping have such a line; the others pass over this
    // check.
    if (Has(imported.err, snapped)) {
      // Skips the program's own prefix, streetmap: and a blank, which the driver's warning does
      // not carry.
      const std::size_t at = imported.err.find(snapped) + std::string("streetmap: ").size();
      // The newline is kept in the cut text, so the warning must end where import's line ends and
      // cannot say more after it.
      const std::string line = imported.err.substr(at, imported.err.find('\n', at) + 1 - at);
      EXPECT_TRUE(Has(copied.err, "Warning 1: " + line)) << copied.err;
    }
    // The mixed layer holds one polygon, hence the count of 1 in the warning.
    if (std::string(c.what) == "lines only") {
      EXPECT_TRUE(Has(copied.err, "Warning 1: driver.str: -lco LINES_ONLY=YES skipped 1 Polygon\n")) << copied.err;
    }
    for (const std::string& extension : c.files) {
      EXPECT_EQ(dir_.Read("driver" + extension), dir_.Read("import" + extension)) << extension;
    }
    // rfind with position 0 tests for a prefix. Outputs of one case must not be left for the next,
    // while the shared inputs have other names and stay.
    for (const std::string& name : dir_.List()) {
      if (name.rfind("driver.", 0) == 0 || name.rfind("import.", 0) == 0) std::filesystem::remove(dir_ / name);
    }
  }
}

TEST_F(GdalDriverTest, TheOpenOptionEncodingReadsTheNamesInTheirCodePage) {
  WriteUnitRoads(dir_);
  ASSERT_EQ(Streetmap({"import", "units.geojson", "-o", "latin.str", "--name-field", "street", "--encoding",
                       "ISO-8859-1"}).status, 0);
  // ä is 0xE4 in ISO-8859-1 and the Greek capital sigma in CP437.
  EXPECT_TRUE(Has(dir_.Read("latin.str"), "Kyrkv\xe4gen"));
  // Segment 3 is the Kyrkvägen street. The open option changes how the stored bytes are read, not
  // the file.
  EXPECT_TRUE(Has(Report({"-ro", "-q", "-oo", "ENCODING=ISO-8859-1", "latin.str", "streets", "-fid", "3"}),
                  "  name (String) = Kyrkvägen\n"));
  // Without the option the same byte is read as CP437, so the wrong letter shown here proves that
  // the first reading came from the option.
  EXPECT_TRUE(Has(Report({"-ro", "-q", "latin.str", "streets", "-fid", "3"}), "  name (String) = KyrkvΣgen\n"));
}

// import's notes of the placement reach GDAL's debugging output, with the
// option named as ogr2ogr takes it.
TEST_F(GdalDriverTest, ThePlacementImportNotesIsGdalsDebugOutput) {
  WritePlacedRoads(dir_);
  CommandResult imported = Streetmap({"import", "roads.geojson", "-o", "import.str", "--fit"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const std::string fitted = "fitted into the map's coordinates with --geotransform ";
  ASSERT_TRUE(Has(imported.err, "streetmap: " + fitted)) << imported.err;
  const std::size_t from = imported.err.find(fitted) + fitted.size();
  // The newline is kept, so the match below requires the driver's line to end right after the same
  // numbers.
  const std::string transform = imported.err.substr(from, imported.err.find('\n', from) + 1 - from);
  const std::string projected = "projected from longitude and latitude (";
  ASSERT_TRUE(Has(imported.err, "streetmap: " + projected)) << imported.err;
  const std::size_t at = imported.err.find(projected);
  const std::string projection = imported.err.substr(at, imported.err.find('\n', at) + 1 - at);

  // Without debugging switched on, the placement must not appear among the messages.
  CommandResult quiet = Gdal("ogr2ogr", {"-f", "StreetFile", "quiet.str", "roads.geojson", "-lco", "FIT=YES"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_FALSE(Has(quiet.err, "fitted into")) << quiet.err;
  // CPL_DEBUG set to the category StreetFile lets that driver's debug lines through, which carry
  // the category as their prefix.
  CommandResult told = Gdal("ogr2ogr", {"--config", "CPL_DEBUG", "StreetFile", "-f", "StreetFile", "told.str",
                                        "roads.geojson", "-lco", "FIT=YES"});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_TRUE(Has(told.err, "StreetFile: fitted into the map's coordinates with -lco GEOTRANSFORM=" + transform))
      << told.err;
  EXPECT_TRUE(Has(told.err, "StreetFile: " + projection)) << told.err;
  // Turning on the debug output must not change the map written, and it is still the one import
  // writes.
  EXPECT_TRUE(dir_.Read("told.str") == dir_.Read("import.str"));
}

// A Shapefile's own .prj is never the map's: the driver refuses as import
// does, and leaves the Shapefile and the place of the map as they were.
TEST_F(GdalDriverTest, AShapefilesPrjBesideTheMapIsNeverReplaced) {
  WritePlacedRoads(dir_);
  // Makes the Shapefile with its own roads.prj, the very name that a placed roads.str would need
  // for its companion.
  ASSERT_EQ(Gdal("ogr2ogr", {"-f", "ESRI Shapefile", "roads.shp", "roads.geojson"}).status, 0);
  const std::string shapefilePrj = dir_.Read("roads.prj");
  // The refusal depends on the Shapefile lying beside the output, not on its being the source, so
  // the GeoJSON source must be refused too.
  for (const char* source : {"roads.shp", "roads.geojson"}) {
    SCOPED_TRACE(source);
    CommandResult result = Gdal("ogr2ogr", {"-f", "StreetFile", "roads.str", source, "-lco", "FIT=YES"});
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(Has(result.err, "ERROR 1: roads.prj: the .prj of the Shapefile roads.shp; name the output "
                                "otherwise, as roads.prj goes beside roads.str\n"))
        << result.err;
    EXPECT_EQ(dir_.Read("roads.prj"), shapefilePrj);
    // A refused run leaves neither the map nor its world file behind.
    EXPECT_FALSE(dir_.Exists("roads.str") || dir_.Exists("roads.wld"));
  }
}

struct Refusal {
  // Names the case in the failure trace.
  const char* what;
  std::vector<std::string> arguments;
  // Null where only the start of the message, ERROR 1: TITLE:, is checked.
  const char* message;  // on standard error, as import words it with ogr2ogr's options
};

TEST_F(GdalDriverTest, RefusalsAreImportsAndLeaveNoFile) {
  WritePlacedRoads(dir_);
  WriteUnitRoads(dir_);
  BuildExampleWithMapgen();
  // A GeoPackage numbers its features from 1.
  ASSERT_EQ(Gdal("ogr2ogr", {"-f", "GPKG", "mixed.gpkg", "mixed.geojson"}).status, 0);
  // The park is the third feature in both mixed files, but the messages name it as the source
  // numbers it: 2 in the GeoJSON, 3 in the GeoPackage.
  const Refusal refusals[] = {
      {"no name field",
       {"-f", "StreetFile", "out.str", "roads.geojson", "-lco", "NAME_FIELD=street"},
       "ERROR 1: out.str: layer roads has no field street\n"},
      {"longitude and latitude unplaced",
       {"-f", "StreetFile", "out.str", "roads.geojson"},
       "ERROR 1: out.str: layer roads is in longitude and latitude (WGS 84); rounded to whole map units it "
       "would collapse: give -t_srs, -lco FIT=YES or -lco GEOTRANSFORM=\n"},
      {"a park among the roads",
       {"-f", "StreetFile", "out.str", "mixed.geojson", "-lco", "NAME_FIELD=street"},
       "ERROR 1: out.str: feature 2: a Polygon is not a line string\n"},
      {"a park in a GeoPackage, named by its id there",
       {"-f", "StreetFile", "out.str", "mixed.gpkg", "-lco", "NAME_FIELD=street"},
       "ERROR 1: out.str: feature 3: a Polygon is not a line string\n"},
      {"two placements",
       {"-f", "StreetFile", "out.str", "roads.geojson", "-lco", "FIT=YES", "-lco", "GEOTRANSFORM=0,0,1"},
       "ERROR 1: FIT=YES and GEOTRANSFORM= exclude each other: the one fits the layer, the other undoes a "
       "placement\n"},
      {"a title past the block",
       {"-f", "StreetFile", "out.str", "roads.geojson", "-lco", "FIT=YES", "-dsco", "TITLE=" + std::string(96, 'x')},
       nullptr},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    CommandResult result = Gdal("ogr2ogr", refusal.arguments);
    EXPECT_NE(result.status, 0);
    if (refusal.message != nullptr) {
      EXPECT_TRUE(Has(result.err, refusal.message)) << result.err;
    } else {
      EXPECT_TRUE(Has(result.err, "ERROR 1: TITLE: ")) << result.err;
    }
    // Checked after each case, as all write to the same name: a file left by one refusal would
    // otherwise be blamed on the next.
    EXPECT_FALSE(dir_.Exists("out.str"));
  }
  // Update in place, and appending, are refused; the map stays as it was.
  const std::string before = dir_.Read("town.str");
  // These three modes make ogr2ogr open the existing map for update instead of creating a new one.
  // They share one message and one map, whose bytes are compared after the last of them.
  for (const char* mode : {"-update", "-append", "-overwrite"}) {
    CommandResult result = Gdal("ogr2ogr", {mode, "town.str", "roads.geojson"});
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(Has(result.err, "ERROR 1: town.str: a street file is written whole, never updated in place; "
                                "without -update, -append and -overwrite, ogr2ogr -f StreetFile replaces it "
                                "whole\n"))
        << result.err;
  }
  EXPECT_TRUE(dir_.Read("town.str") == before);
  // Without them, the map is replaced whole.
  WriteUnitRoads(dir_);
  ASSERT_EQ(Gdal("ogr2ogr", {"-f", "StreetFile", "town.str", "units.geojson", "-lco", "NAME_FIELD=street"}).status, 0);
  // import with the same choices gives the yardstick: nothing of the old town may remain in the
  // replaced file.
  ASSERT_EQ(Streetmap({"import", "units.geojson", "-o", "units.str", "--name-field", "street"}).status, 0);
  EXPECT_TRUE(dir_.Read("town.str") == dir_.Read("units.str"));
}

TEST_F(GdalDriverTest, SpatialAndAttributeFiltersThroughTheDriver) {
  BuildExampleWithMapgen();
  // The expected counts are worked out from the text, so the filters are checked against an
  // independent selection.
  const std::vector<TextSegment> segments = ReadStreetText(ReadExample("streets.txt"));
  // The box 50..250 x -50..150: a segment is in when an end point is; the
  // example has no segment that crosses the box with both ends outside.
  auto inside = [](int x, int y) { return x >= 50 && x <= 250 && y >= -50 && y <= 150; };
  int inBox = 0, mainSt = 0, oakAve = 0;
  for (const TextSegment& s : segments) {
    const bool in = inside(s.coords[0], s.coords[1]) || inside(s.coords[2], s.coords[3]);
    if (!in) {
      // A spatial filter may also select a segment that passes through the box with both ends
      // outside, which the end point test would miss. This stops the test if the bounding box of
      // an outside segment touches the box at all, a stricter condition than crossing.
      ASSERT_FALSE(std::max(s.coords[0], s.coords[2]) >= 50 && std::min(s.coords[0], s.coords[2]) <= 250 &&
                   std::max(s.coords[1], s.coords[3]) >= -50 && std::min(s.coords[1], s.coords[3]) <= 150)
          << "the box is crossed by " << s.name;
    }
    // A bool adds 0 or 1, so each line counts the segments that meet its condition.
    inBox += in;
    mainSt += s.name == "MAIN ST";
    oakAve += s.name == "OAK AVE";
  }
  // The box must select some segments but not all, or a filter that is ignored or drops everything
  // could give the expected count.
  ASSERT_GT(inBox, 0);
  ASSERT_LT(inBox, static_cast<int>(segments.size()));
  auto count = [](int n) { return "Feature Count: " + std::to_string(n) + "\n"; };
  // -spat takes xmin ymin xmax ymax, the same box as the lambda above.
  EXPECT_TRUE(Has(Report({"-ro", "-so", "town.str", "streets", "-spat", "50", "-50", "250", "150"}), count(inBox)));
  EXPECT_TRUE(Has(Report({"-ro", "-so", "town.str", "streets", "-where", "name = 'MAIN ST'"}), count(mainSt)));
  // The second condition joins a text field with an integer field and must leave the count of the
  // name alone unchanged.
  EXPECT_TRUE(Has(Report({"-ro", "-so", "town.str", "streets", "-where", "name = 'OAK AVE' AND name_index >= 0"}),
                  count(oakAve)));
  // Through ogr2ogr too: the selected features alone reach the GeoPackage.
  ASSERT_EQ(Gdal("ogr2ogr", {"-f", "GPKG", "main.gpkg", "town.str", "streets", "-where", "name = 'MAIN ST'"}).status,
            0);
  EXPECT_TRUE(Has(Report({"-ro", "-so", "main.gpkg", "streets"}), count(mainSt)));
}

TEST_F(GdalDriverTest, OtherFilesAreLeftToOtherDrivers) {
  WritePlacedRoads(dir_);
  CopyExample("streets.txt");
  // The extension is right and the text starts with Str, but it is not a street file; the driver
  // has to go by the content.
  dir_.Write("notes.str", "Strassenverzeichnis\n");
  // Five letters of the word Street: a file shorter than the opening text must be passed over as
  // well.
  dir_.Write("short.str", "Stree");
  CommandResult geojson = Gdal("ogrinfo", {"-ro", "-so", "roads.geojson"});
  EXPECT_TRUE(Has(geojson.out, "using driver `GeoJSON' successful")) << geojson.out;
  for (const char* file : {"streets.txt", "notes.str", "short.str"}) {
    SCOPED_TRACE(file);
    CommandResult result = Gdal("ogrinfo", {"-ro", "-so", file});
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(Has(result.out, "using driver `StreetFile'")) << result.out;
    // Declining a file has to be silent, so that GDAL can go on to its other drivers without an
    // error from this one.
    EXPECT_FALSE(Has(result.err, "ERROR")) << result.err;
  }
  // A street file of a version mapdump does not read is the driver's, and refused.
  dir_.Write("future.str", "Street File Version 3.0" + std::string(400, '\0'));
  // The zero bytes are part of the std::string and reach the file. The opening words mark it as a
  // street file, so here, unlike above, the error must name the file.
  CommandResult future = Gdal("ogrinfo", {"-ro", "-so", "future.str"});
  EXPECT_NE(future.status, 0);
  EXPECT_TRUE(Has(future.err, "future.str")) << future.err;
}

}  // namespace
}  // namespace street_test
