// streetmap export and import, run as a user runs them: street files made
// byte by byte here go out to the GIS formats and come back; GDAL's own
// ogrinfo reads what export wrote; road layers written here by hand come in.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/address_record.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/streetmap_fixture.h"
#include "support/street_file_reading.h"

namespace street_test {
namespace {

// Runs the streetmap commands on files in a test directory and checks exit status, standard error
// and the files left behind. The main path goes from a street file through export to a GIS layer
// and through import back to a street file, whose bytes must equal the first. Random maps are
// encoded directly with the street codecs, while other inputs are texts held here or the fixture's
// example built with mapgen. GDAL's ogrinfo gives a second reading of exported layers that does
// not depend on import. Refused commands must also leave the directory as it was, with status 2
// where the command line is at fault and 1 for most other failures.
struct RandomMap {
  std::string streetFile;   // the bytes mapgen would write
  std::string mapInfoText;  // its map information file, as mapdump writes it
};

// A map as mapgen builds it: name indexes from 0, rising by at most one,
// every entry used; letter codes 0 to 10; reals of two decimals.
RandomMap MakeRandomMap(std::mt19937& random, bool withAddresses, bool endBlanks) {
  auto segments = std::make_unique<street::SegmentTable>();
  auto names = std::make_unique<street::NameTable>();
  // Both ends of the range are included, so pick(0, 2) gives 0, 1 or 2.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  int count = pick(1, 60);
  int nameCount = 0;
  std::vector<street::AddressRecord> addresses;
  for (int i = 0; i < count; ++i) {
    // The first segment must start a name, or nameIndex below would be -1. After it about one
    // segment in three starts a new entry and the others share the latest, which gives runs of
    // segments on one street.
    if (i == 0 || pick(0, 2) == 0) {
      std::string name;
      int length = pick(0, 29);
      // Bytes from 128 up are drawn too, so names have to survive the change from the street
      // file's code page to the layer's text and back. A length of 0 gives an empty name, which
      // must come back as well.
      for (int c = 0; c < length; ++c) name += static_cast<char>(pick(32, 255));
      // For a format that loses end blanks they are replaced, not cut, so the length stays as
      // drawn; blanks inside the name remain.
      if (!endBlanks && !name.empty()) {
        if (name.back() == ' ') name.back() = 'X';
        if (name.front() == ' ') name.front() = 'X';
      }
      // Copies the name without an ending byte; the rest of the entry stays as make_unique left
      // it.
      std::memcpy(names->entries[nameCount++], name.data(), name.size());
    }
    street::StreetSegment& segment = segments->records[i];
    // The full 16-bit range, so the extreme coordinates -32768 and 32767 can occur.
    segment.coord1 = static_cast<int16_t>(pick(-32768, 32767));
    segment.coord2 = static_cast<int16_t>(pick(-32768, 32767));
    segment.coord3 = static_cast<int16_t>(pick(-32768, 32767));
    segment.coord4 = static_cast<int16_t>(pick(-32768, 32767));
    segment.nameIndex = static_cast<int16_t>(nameCount - 1);
    // The second argument is the class number and the third the letter code, 0 for no letter:
    // class 12b is stored as StoreClass(0, 12, 2).
    segment.classBits = street::StoreClass(0, pick(0, 127), pick(0, 10));
    street::AddressRecord record = street::BlankAddressRecord();
    // About half of the records stay blank, so maps mix segments with and without addresses.
    if (pick(0, 1)) {
      // Any 32-bit pattern, negative numbers included.
      record.firstAddress = static_cast<int32_t>(random());
      record.secondAddress = pick(-1000, 1000);
      // Cleared first, so that a suffix shorter than its field is followed by zero bytes and not
      // by what the blank record holds there.
      std::memset(record.firstSuffix, 0, sizeof record.firstSuffix);
      for (int c = pick(0, 2), k = 0; k < c; ++k) record.firstSuffix[k] = static_cast<char>(pick(33, 126));
      std::memset(record.zipCode, 0, sizeof record.zipCode);
      for (int c = pick(0, 5), k = 0; k < c; ++k) record.zipCode[k] = static_cast<char>(pick('0', '9'));
    }
    // Records are built even when withAddresses is false. The flag therefore changes only the tail
    // passed to the encoder, not the sequence of random draws.
    addresses.push_back(record);
  }
  // The tables hold the index of the last entry, not a count: 60 segments give 59.
  segments->lastSegment = static_cast<int16_t>(count - 1);
  names->lastName = static_cast<int16_t>(nameCount - 1);
  street::MapInfo info{};
  for (int c = pick(0, 80), k = 0; k < c; ++k) info.title[k] = static_cast<char>(pick(32, 126));
  // Whole hundredths, because the map information file writes two decimals. Dividing 12345 by
  // 100.0 gives the double nearest to 123.45, the same one that reading the text 123.45 gives, so
  // going through the text loses nothing. A drawn 0 gives plus zero here; negative zeros have a
  // test of their own below.
  info.mileageScale = pick(-100000, 100000) / 100.0;
  info.boundary1 = static_cast<int16_t>(pick(-32768, 32767));
  info.boundary2 = static_cast<int16_t>(pick(-32768, 32767));
  info.travelCost = pick(0, 999) / 100.0;
  info.mileage = pick(0, 9999) / 100.0;
  info.speedHighway = pick(0, 20000) / 100.0;
  info.speedSurface = pick(0, 20000) / 100.0;
  info.speedOther = pick(0, 20000) / 100.0;

  RandomMap map;
  std::vector<uint8_t> bytes;
  // Left empty, this span makes a street file without address records.
  std::span<const street::AddressRecord> tail;
  if (withAddresses) tail = addresses;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(street::EncodeStreetFile(street::kStreetHeaderText, *segments, *names, info, tail, bytes));
  map.streetFile.assign(bytes.begin(), bytes.end());
  for (int line = 0; line < street::kMapInfoLineCount; ++line) {
    char text[street::kMapInfoLineSize];
    // FormatMapInfoLine fills the buffer and returns the length, so append takes exactly that many
    // characters and needs no ending zero.
    map.mapInfoText.append(text, street::FormatMapInfoLine(info, line, text));
  }
  return map;
}

// What a round trip through one format can keep. The test uses it to shape the random map and the
// import command, so a new format needs its flags right before its bytes can match.
struct Format {
  const char* extension;
  // When false, import must be given the map information file with -i to rebuild the same bytes.
  bool keepsMapInfo;
  bool keepsEndBlanks;  // a Shapefile's text fields lose the blanks at either end
};
const Format kFormats[] = {
    {"gpkg", true, true}, {"geojson", true, true}, {"shp", false, false},
    {"csv", false, true}, {"fgb", false, true},
};

// Adds to the fixture a reader for segment coordinates, a call of ogrinfo and a check of the whole
// directory listing.
class GisTest : public StreetmapTest {
 protected:
  // The segment records of a street file, in text order x1 y1 x2 y2.
  std::vector<std::array<int, 4>> Segments(const std::string& name) {
    return ReadStreetFileBytes(dir_.Read(name)).Coordinates();
  }
  CommandResult Ogrinfo(const std::vector<std::string>& arguments) {
    // Runs in the test directory, so the arguments can name files without a path.
    return RunCommand("/usr/bin/ogrinfo", arguments, dir_.path());
  }
  // The directory holds exactly these names (no output, no temporary left).
  void ExpectOnly(const std::vector<std::string>& names) { EXPECT_EQ(dir_.List(), names); }
};

// Export then import gives the same street file byte for byte, through
// every format that keeps all fields; where the format keeps no map
// information, import takes the map information file.
TEST_F(GisTest, RandomMapsComeBackByteForByteThroughEveryFormat) {
  // A fixed seed makes a failure repeat with the same standard library. The engine's numbers are
  // set by the standard, but those of uniform_int_distribution are not, so another library may
  // draw other maps.
  std::mt19937 random(2013);
  for (int round = 0; round < 3; ++round) {
    // Round 0 runs without addresses and rounds 1 and 2 with them, which with five formats makes
    // 15 different maps.
    bool withAddresses = round != 0;
    for (const Format& format : kFormats) {
      RandomMap map = MakeRandomMap(random, withAddresses, format.keepsEndBlanks);
      dir_.Write("town.str", map.streetFile);
      dir_.Write("town.inf", map.mapInfoText);
      std::string out = std::string("town.") + format.extension;
      CommandResult exported = Streetmap({"export", "town.str", "-o", out});
      ASSERT_EQ(exported.status, 0) << out << ": " << exported.err;
      std::vector<std::string> import = {"import", out, "-o", "back.str"};
      // The option -a goes with the maps that have address records, so that the file written has
      // them too.
      if (withAddresses) import.push_back("-a");
      if (!format.keepsMapInfo) {
        import.push_back("-i");
        import.push_back("town.inf");
      }
      CommandResult imported = Streetmap(import);
      ASSERT_EQ(imported.status, 0) << out << ": " << imported.err;
      // A complete round trip must also be silent: a warning about a changed or dropped value
      // would show here.
      EXPECT_EQ(imported.err, "") << out;
      // Compared inside EXPECT_TRUE, so that a failure prints the format and round rather than two
      // binary files.
      EXPECT_TRUE(dir_.Read("back.str") == map.streetFile) << out << " in round " << round;
      // Empties the directory, so that nothing written for one format, such as the several files
      // of a Shapefile, can be read or mistaken for output in the next pass.
      for (const std::string& name : dir_.List()) std::filesystem::remove(dir_ / name);
    }
  }
}

TEST_F(GisTest, PlacedAndReprojectedMapsComeBackWithTheSameGeoTransform) {
  std::mt19937 random(7);
  RandomMap map = MakeRandomMap(random, true, true);
  dir_.Write("town.str", map.streetFile);
  // Export places the map and then reprojects it; import has to undo the steps in reverse order. A
  // coordinate of 100 lies at 500000 + 0.5 * 100 = 500050 metres east, is stored in degrees, comes
  // back to about 500050, and (500050 - 500000) / 0.5 is 100 again. Rounding to whole map units
  // absorbs errors below a quarter of a metre, half a unit at this scale.
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "town.gpkg", "--a-srs", "EPSG:32633",
                       "--geotransform", "500000,5000000,0.5", "--t-srs", "EPSG:4326"})
                .status,
            0);
  // Takes the same three numbers as export: import applies the inverse of the transform they
  // describe.
  CommandResult imported = Streetmap({"import", "town.gpkg", "-o", "back.str", "-a", "--t-srs",
                                      "EPSG:32633", "--geotransform", "500000,5000000,0.5"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(dir_.Read("back.str") == map.streetFile);
}

TEST_F(GisTest, ShapefileKeepsEveryFieldUnderItsShortName) {
  BuildExampleWithMapgen();
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "town.shp"}).status, 0);
  CommandResult info = Ogrinfo({"-ro", "-so", "town.shp", "town"});
  ASSERT_EQ(info.status, 0) << info.err;
  // A Shapefile's attribute table allows field names of at most 10 characters, so first_address
  // becomes first_addr and second_address becomes second_adr. The names are fixed here because a
  // change of them would be visible to users of exported files.
  for (const char* field : {"segment: Integer", "name: String", "name_index: Integer",
                            "class_num: Integer", "class_let: String", "first_addr: Integer",
                            "first_suf: String", "second_adr: Integer", "second_suf: String",
                            "zip_code: String"}) {
    EXPECT_NE(info.out.find(field), std::string::npos) << field << "\n" << info.out;
  }
}

// Three segments of known place: x from -20 to 100, y from -50 to 300.
constexpr char kSmallStreets[] =
    "0 0 100 0 3a MAIN ST | 100 N 198 N 54021\n"
    "100 0 100 -50 5b OAK AVE\n"
    "-20 300 100 0 12 \"\n";

TEST_F(GisTest, OgrinfoReadsTheGeoPackageWithItsTypesCountExtentAndSystem) {
  dir_.Write("small.txt", kSmallStreets);
  ASSERT_EQ(Mapgen("small.txt", "", "small.str", true).status, 0);
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "small.gpkg", "--a-srs", "EPSG:32633"}).status, 0);
  // The option -so asks for the layer's summary only; the rows are read by a separate call below.
  CommandResult info = Ogrinfo({"-ro", "-so", "small.gpkg", "streets"});
  ASSERT_EQ(info.status, 0) << info.err;
  for (const char* line : {"Geometry: Line String", "Feature Count: 3",
                           "Extent: (-20.000000, -50.000000) - (100.000000, 300.000000)",
                           "ID[\"EPSG\",32633]", "segment: Integer (0.0)", "name: String (0.0)",
                           "name_index: Integer (0.0)", "class_number: Integer (0.0)",
                           "class_letter: String (0.0)", "first_address: Integer (0.0)",
                           "first_suffix: String (0.0)", "second_address: Integer (0.0)",
                           "second_suffix: String (0.0)", "zip_code: String (0.0)"}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  // Segments are numbered from 0, so this is the third line of the text. Its quote mark repeats
  // the name above it, hence OAK AVE, and its class 12 has no letter.
  CommandResult rows = Ogrinfo({"-ro", "small.gpkg", "streets", "-where", "segment = 2"});
  EXPECT_NE(rows.out.find("name (String) = OAK AVE"), std::string::npos) << rows.out;
  EXPECT_NE(rows.out.find("class_number (Integer) = 12"), std::string::npos) << rows.out;
  EXPECT_NE(rows.out.find("LINESTRING (-20 300,100 0)"), std::string::npos) << rows.out;
  CommandResult table = Ogrinfo({"-ro", "small.gpkg", "map_info"});
  // The street text gives neither boundaries nor speeds, so these two checks show that the
  // map_info table is filled in even then. The speed is a String column, since reals are written
  // as texts.
  EXPECT_NE(table.out.find("boundary1 (Integer) = 32000"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("speed_other (String) = 55"), std::string::npos) << table.out;

  // Without --a-srs: map units in a local system, not a geographic one.
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "local.gpkg"}).status, 0);
  CommandResult local = Ogrinfo({"-ro", "-so", "local.gpkg", "streets"});
  EXPECT_NE(local.out.find("streetmap map units"), std::string::npos) << local.out;
}

// The map information file as mapdump writes it, each real a negative
// zero but one speed.
const char kNegativeZeroInfo[] =
    "Lakeside\r\n"
    "-0.00   (mileage scale) \r\n"
    "-3000 3000  (boundaries) \r\n"
    "-0.00   (travel cost  $/mile) \r\n"
    "-0.00   (mileage   mi/gal)\r\n"
    "-0.00 0.00 -0.00  (speed: Highway, surface street, other) \r\n";

// Every format that keeps the map information gives it back byte for
// byte, the sign of a negative zero included.
TEST_F(GisTest, TheMapInformationComesBackByteForByteWithItsNegativeZeros) {
  dir_.Write("small.txt", kSmallStreets);
  dir_.Write("small.inf", kNegativeZeroInfo);
  ASSERT_EQ(Streetmap({"build", "small.txt", "-i", "small.inf", "-o", "small.str"}).status, 0);
  for (const char* extension : {"gpkg", "geojson"}) {
    const std::string layer = std::string("small.") + extension;
    CommandResult exported = Streetmap({"export", "small.str", "-o", layer});
    ASSERT_EQ(exported.status, 0) << layer << ": " << exported.err;
    // An import to a street text also writes the map information beside it, as back.inf, which is
    // read next.
    CommandResult text = Streetmap({"import", layer, "-o", "back.txt"});
    ASSERT_EQ(text.status, 0) << layer << ": " << text.err;
    EXPECT_EQ(dir_.Read("back.inf"), kNegativeZeroInfo) << layer;
    // The same layer goes straight to a street file as well, so the sign has to survive the binary
    // form and not only the text.
    CommandResult file = Streetmap({"import", layer, "-o", "back.str"});
    ASSERT_EQ(file.status, 0) << layer << ": " << file.err;
    EXPECT_TRUE(dir_.Read("back.str") == dir_.Read("small.str")) << layer;
  }
  CommandResult table = Ogrinfo({"-ro", "small.gpkg", "map_info"});
  // Reads the small.gpkg left by the first pass of the loop. The line end in the pattern makes -0
  // the whole value, not the start of a longer one.
  EXPECT_NE(table.out.find("mileage (String) = -0\n"), std::string::npos) << table.out;
}

// A GeoPackage written before the reals went in as texts holds them in
// real columns; it reads as it always did.
TEST_F(GisTest, AGeoPackageWithRealColumnsStillReads) {
  const std::string info =
      "Old\r\n"
      "1.25   (mileage scale) \r\n"
      "-3000 3000  (boundaries) \r\n"
      "0.31   (travel cost  $/mile) \r\n"
      "28.50   (mileage   mi/gal)\r\n"
      "55.00 30.00 25.00  (speed: Highway, surface street, other) \r\n";
  dir_.Write("small.txt", kSmallStreets);
  dir_.Write("small.inf", info);
  ASSERT_EQ(Streetmap({"build", "small.txt", "-i", "small.inf", "-o", "small.str"}).status, 0);
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "new.gpkg"}).status, 0);
  // Copies only the streets layer; the map_info table is added by the second ogr2ogr call, with
  // its columns retyped.
  ASSERT_EQ(RunCommand("/usr/bin/ogr2ogr", {"-f", "GPKG", "old.gpkg", "new.gpkg", "streets"}, dir_.path()).status,
            0);
  // Builds one SELECT that takes the title and boundaries as they are and casts the six reals from
  // text to float, keeping their column names so that import finds them.
  std::string reals = "SELECT title, boundary1, boundary2";
  for (const char* field :
       {"mileage_scale", "travel_cost", "mileage", "speed_highway", "speed_surface", "speed_other"}) {
    reals += std::string(", CAST(") + field + " AS float) AS " + field;
  }
  reals += " FROM map_info";
  // With -update the table is added to the existing old.gpkg, and -nln gives the result of the
  // query the layer name map_info.
  CommandResult copied = RunCommand(
      "/usr/bin/ogr2ogr", {"-update", "old.gpkg", "new.gpkg", "-nln", "map_info", "-sql", reals}, dir_.path());
  ASSERT_EQ(copied.status, 0) << copied.err;
  CommandResult table = Ogrinfo({"-ro", "old.gpkg", "map_info"});
  // Proves that the setup really made a Real column. Without it the test could pass on text
  // columns and say nothing of the older layout.
  ASSERT_NE(table.out.find("mileage (Real) = 28.5\n"), std::string::npos) << table.out;

  CommandResult text = Streetmap({"import", "old.gpkg", "-o", "back.txt"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The column holds 28.5 and the file must say 28.50 again, since two decimals are written
  // whatever the stored form.
  EXPECT_EQ(dir_.Read("back.inf"), info);
  ASSERT_EQ(Streetmap({"import", "old.gpkg", "-o", "back.str"}).status, 0);
  EXPECT_TRUE(dir_.Read("back.str") == dir_.Read("small.str"));
}

TEST_F(GisTest, GeoJsonSaysItsCoordinatesAreMapUnitsAndIsPlainRfc7946InLonLat) {
  dir_.Write("small.txt", kSmallStreets);
  ASSERT_EQ(Mapgen("small.txt", "", "small.str", true).status, 0);
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "units.geojson"}).status, 0);
  nlohmann::json units = nlohmann::json::parse(dir_.Read("units.geojson"));
  // RFC 7946 takes GeoJSON coordinates as WGS 84 longitude and latitude, so map units have to be
  // declared in the older crs member.
  ASSERT_TRUE(units.contains("crs"));
  EXPECT_NE(units["crs"]["properties"]["name"].get<std::string>().find("streetmap map units"),
            std::string::npos);
  CommandResult info = Ogrinfo({"-ro", "-so", "units.geojson", "streets"});
  EXPECT_NE(info.out.find("streetmap map units"), std::string::npos) << info.out;
  // Checks the opposite as well: GDAL must not fall back to its default system for GeoJSON.
  EXPECT_EQ(info.out.find("WGS 84"), std::string::npos) << info.out;
  // Without its crs member a reader takes it for longitude and latitude;
  // in export's schema it still holds map units and comes back.
  units.erase("crs");
  dir_.Write("stripped.geojson", units.dump());
  CommandResult stripped = Streetmap({"import", "stripped.geojson", "-o", "back.str", "-a"});
  ASSERT_EQ(stripped.status, 0) << stripped.err;
  EXPECT_TRUE(dir_.Read("back.str") == dir_.Read("small.str"));

  // x = 500000 + 1 * coordX lies on the central meridian of UTM zone 33
  // (15 degrees east) where coordX is 0.
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "web.geojson", "--a-srs", "EPSG:32633",
                       "--geotransform", "500000,5000000,1", "--t-srs", "EPSG:4326"})
                .status,
            0);
  nlohmann::json web = nlohmann::json::parse(dir_.Read("web.geojson"));
  // Once in longitude and latitude the file needs no crs member, and plain RFC 7946 has none.
  EXPECT_FALSE(web.contains("crs"));
  EXPECT_EQ(web["type"], "FeatureCollection");
  ASSERT_EQ(web["features"].size(), 3u);
  for (const auto& feature : web["features"]) {
    EXPECT_EQ(feature["geometry"]["type"], "LineString");
    for (const auto& point : feature["geometry"]["coordinates"]) {
      double lon = point[0].get<double>();
      double lat = point[1].get<double>();
      // The x values run from -20 to 100 metres off the meridian, and 100 metres at this latitude
      // is little more than 0.001 degrees, well within 0.01. A swap of longitude and latitude
      // would fail here, with about 45 where 15 is expected.
      EXPECT_NEAR(lon, 15.0, 0.01);
      EXPECT_GT(lat, 45.0);
      EXPECT_LT(lat, 45.3);
    }
  }
  // The first point has coordX 0 and so lies on the meridian itself, which allows a far tighter
  // bound than the loop above.
  EXPECT_NEAR(web["features"][0]["geometry"]["coordinates"][0][0].get<double>(), 15.0, 1e-7);
  EXPECT_EQ(web["features"][0]["properties"]["name"], "MAIN ST");
}

// Spherical Mercator with radius 6378137 metres, worked out here so that the expected positions do
// not come from the library under test. Arguments are in degrees.
double MercatorX(double lon) { return 6378137.0 * lon * M_PI / 180.0; }
// The factor pi / 360 turns degrees into radians and halves them in one step.
double MercatorY(double lat) { return 6378137.0 * std::log(std::tan(M_PI / 4 + lat * M_PI / 360.0)); }

// Roads in longitude and latitude, as every plain GeoJSON file has them.
constexpr char kLonLatRoads[] = R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "id": 1, "properties": {"road": "ELM ST", "kind": "12b"},
 "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 0], [1, 1]]}},
{"type": "Feature", "id": 2, "properties": {"road": "ELM ST", "kind": 4},
 "geometry": {"type": "MultiLineString", "coordinates": [[[1, 1], [0.5, 0.5]], [[0, 1], [0.25, 0.75]]]}}
]})";

TEST_F(GisTest, LonLatRoadsReprojectedAndFittedLieWhereTheTransformPutsThem) {
  dir_.Write("roads.geojson", kLonLatRoads);
  CommandResult imported = Streetmap({"import", "roads.geojson", "-o", "roads.str", "--t-srs",
                                      "EPSG:3857", "--fit", "--name-field", "road", "--class-field",
                                      "kind"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Web Mercator: x = R * lon, y = R * ln(tan(pi/4 + lat/2)). The box is
  // 0..1 degrees both ways; the taller side spans -32767..32767.
  double x0 = MercatorX(0), x1 = MercatorX(1), y0 = MercatorY(0), y1 = MercatorY(1);
  // The range -32767 to 32767 is 65534 units wide. The larger side sets one scale for both axes,
  // which keeps shapes true. Mercator stretches the degree of latitude slightly, so here the
  // height decides, and longitude 1 ends near 32765 rather than 32767.
  double scale = std::max(x1 - x0, y1 - y0) / 65534;
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The expected map coordinate of a place: its distance from the centre of the box, divided by
  // the scale and rounded to a whole number.
  auto at = [&](double lon, double lat) {
    return std::array<int, 2>{static_cast<int>(std::lround((MercatorX(lon) - cx) / scale)),
                              static_cast<int>(std::lround((MercatorY(lat) - cy) / scale))};
  };
  // The three points of the first feature make two segments, and the two parts of the second make
  // one each. There must be no fifth segment joining the end of one part to the start of the next.
  const double points[4][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0.5, 0.5}, {0, 1, 0.25, 0.75}};
  std::vector<std::array<int, 4>> segments = Segments("roads.str");
  ASSERT_EQ(segments.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    auto from = at(points[i][0], points[i][1]);
    auto to = at(points[i][2], points[i][3]);
    for (int k = 0; k < 2; ++k) {
      // One unit of slack, as the two calculations may fall on different sides of a half when
      // rounding.
      EXPECT_NEAR(segments[i][k], from[k], 1) << "segment " << i;
      EXPECT_NEAR(segments[i][2 + k], to[k], 1) << "segment " << i;
    }
  }
  EXPECT_EQ(segments[1][3], 32767);  // latitude 1 is the top of the box
  // The transform used is reported, as the values for export --geotransform.
  std::size_t said = imported.err.find("--geotransform ");
  // Must stop the test here, since said is used as an offset into the text below.
  ASSERT_NE(said, std::string::npos) << imported.err;
  double gx = 0, gy = 0, gs = 0;
  ASSERT_EQ(std::sscanf(imported.err.c_str() + said, "--geotransform %lf,%lf,%lf", &gx, &gy, &gs), 3);
  // The origin reported is the centre of the box, because map coordinate 0, 0 lies there.
  EXPECT_NEAR(gx, cx, 1e-6);
  EXPECT_NEAR(gy, cy, 1e-6);
  EXPECT_NEAR(gs, scale, 1e-12);
  // One street over both features: one name entry; classes from the words.
  std::string bytes = dir_.Read("roads.str");
  // The names follow a header of 102 bytes and four segment records of 12 bytes, so they start at
  // byte 150.
  std::size_t names = 102 + 12 * 4;
  EXPECT_EQ(bytes[names], 0);  // name count word 0: one entry
  // Skips the two-byte word; building the string from a pointer ends it at the first zero byte of
  // the entry.
  EXPECT_EQ(std::string(bytes.c_str() + names + 2), "ELM ST");
  street::StreetSegment first = street::DecodeSegmentRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + 102);
  // The fourth record starts 3 * 12 = 36 bytes after the first.
  street::StreetSegment last = street::DecodeSegmentRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + 102 + 36);
  // The kind "12b" gives number 12 and letter code 2. The other feature has kind as a JSON number,
  // 4, which must be read as well and gives letter code 0.
  EXPECT_EQ(first.classBits, street::StoreClass(0, 12, 2));
  EXPECT_EQ(last.classBits, street::StoreClass(0, 4, 0));
}

// One layer that import must refuse, with the options that provoke it. The message is compared
// whole, so a reworded error has to be changed here too.
struct Refusal {
  const char* what;
  std::string layer;                 // GeoJSON text
  std::vector<std::string> options;  // after SRC -o out.str
  std::string message;               // the whole of standard error
};

// Wraps features in a layer that names a projected system. Without the crs member import would
// take the coordinates for longitude and latitude and refuse them for that, which would hide the
// refusal under test.
std::string ProjectedLayer(const std::string& features) {
  return R"({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::32633"}}, "features": [)" +
         features + "]}";
}

// Makes one feature as JSON text. The id is the number that the messages name. Coordinates and
// name go in unescaped, so the caller must nest the brackets to suit the type and keep quotes and
// backslashes out of the name.
std::string Road(int id, const std::string& coordinates, const std::string& name = "ELM ST",
                 const std::string& type = "LineString") {
  return R"({"type": "Feature", "id": )" + std::to_string(id) + R"(, "properties": {"name": ")" + name +
         R"(", "class": "3a"}, "geometry": {"type": ")" + type + R"(", "coordinates": )" + coordinates + "}}";
}

TEST_F(GisTest, EveryRefusalNamesTheFeatureAndTheValueAndWritesNothing) {
  // The first point and 4002 more make 4002 segments, one past the limit. Taking i % 7 keeps the
  // values small and neighbouring points apart, so neither a range error nor a segment of no
  // length comes into it.
  std::string longLine = "[[0, 0]";
  for (int i = 1; i <= 4002; ++i) longLine += ", [" + std::to_string(i % 7) + ", 0]";
  longLine += "]";
  std::string manyNames;
  // One segment and one new name per road, N0 to N1501: 1502 names are one too many while 1502
  // segments are well within 4001, so only the name limit is hit.
  for (int i = 0; i < 1502; ++i) {
    manyNames += (i ? "," : "") + Road(i + 1, "[[0, 0], [1, 1]]", "N" + std::to_string(i));
  }
  // The advice differs with the limit: --simplify is offered for too many segments but not for too
  // many names, where it would not help. With scale 0.001 import divides, so x = 100 becomes 100 /
  // 0.001 = 100000. Byte positions in names count from 0: RUE and its blank fill bytes 0 to 3, and
  // the euro sign starts at 4.
  const std::vector<Refusal> refusals = {
      {"a coordinate out of range", ProjectedLayer(Road(7, "[[0, 0], [40000, 5]]")), {},
       "streetmap: in.geojson: feature 7: x coordinate 40000 outside -32768..32767\n"},
      {"out of range after the transform", ProjectedLayer(Road(8, "[[0, 0], [100, 5]]")),
       {"--geotransform", "0,0,0.001"},
       "streetmap: in.geojson: feature 8: x coordinate 100000 outside -32768..32767\n"},
      {"4002 segments", ProjectedLayer(Road(3, longLine)), {},
       "streetmap: in.geojson: the selection holds 4002 segments and 1 name; a street file holds at "
       "most 4001 segments and 1501 names\n"
       "streetmap: in.geojson: --simplify makes fewer segments; --bbox or --where takes less of the "
       "layer; or split it into several street files, one --where each\n"
       "streetmap: in.geojson: 1 segment past the 4001; nothing written\n"},
      {"1502 names", ProjectedLayer(manyNames), {},
       "streetmap: in.geojson: the selection holds 1502 segments and 1502 names; a street file holds "
       "at most 4001 segments and 1501 names\n"
       "streetmap: in.geojson: --bbox or --where takes less of the layer; or split it into several "
       "street files, one --where each\n"
       "streetmap: in.geojson: 1 name past the 1501; nothing written\n"},
      {"a long name", ProjectedLayer(Road(4, "[[0, 0], [1, 1]]", std::string(30, 'N'))), {},
       "streetmap: in.geojson: feature 4: name \"" + std::string(30, 'N') +
           "\" is 30 bytes in CP437, longer than 29\n"},
      {"a character the code page lacks", ProjectedLayer(Road(5, "[[0, 0], [1, 1]]", "RUE \u20AC")), {},
       "streetmap: in.geojson: feature 5: name \"RUE \u20AC\" holds a character that CP437 lacks "
       "(at byte 4)\n"},
      {"a point", ProjectedLayer(Road(6, "[1, 1]", "X", "Point")), {},
       "streetmap: in.geojson: feature 6: a Point is not a line string\n"},
      {"a polygon", ProjectedLayer(Road(9, "[[[0, 0], [1, 1], [1, 0], [0, 0]]]", "X", "Polygon")), {},
       "streetmap: in.geojson: feature 9: a Polygon is not a line string\n"},
      {"longitude and latitude",
       R"({"type": "FeatureCollection", "features": [)" + Road(1, "[[15.1, 45.2], [15.2, 45.3]]") + "]}",
       {},
       "streetmap: in.geojson: layer in is in longitude and latitude (WGS 84); rounded to whole "
       "map units it would collapse: give --t-srs, --fit or --geotransform\n"},
  };
  for (const Refusal& refusal : refusals) {
    dir_.Write("in.geojson", refusal.layer);
    std::vector<std::string> arguments = {"import", "in.geojson", "-o", "out.str"};
    arguments.insert(arguments.end(), refusal.options.begin(), refusal.options.end());
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 1) << refusal.what;
    EXPECT_EQ(result.err, refusal.message) << refusal.what;
    EXPECT_EQ(result.out, "") << refusal.what;
    // Neither the output nor a temporary file may remain beside the input.
    ExpectOnly({"in.geojson"});
  }
  // An old output stays as it was.
  dir_.Write("out.str", "old");
  // Uses the first refusal again, this time with an output file already there: a failed import
  // must not empty or replace it.
  dir_.Write("in.geojson", refusals[0].layer);
  EXPECT_EQ(Streetmap({"import", "in.geojson", "-o", "out.str"}).status, 1);
  EXPECT_EQ(dir_.Read("out.str"), "old");
}

// A placement that sends a coordinate past the largest number, or that
// rounds two map coordinates to one number, is refused before anything
// is written: export, import --geotransform and a transform import --fit
// finds alike.
TEST_F(GisTest, APlacementThatLosesPointsIsRefusedAndWritesNothing) {
  BuildExampleWithMapgen();
  const std::vector<std::string> before = dir_.List();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the first line of standard error
  };
  // -32768 * 1e308 is past the largest double, hence -inf. 9007199254740992 is 2 to the 53rd,
  // above which doubles lie 2 apart, so adding 1 rounds back to the same number. The import row
  // names a street file as its source and still gets the message about the option, so the
  // placement is judged before the source is.
  const Case cases[] = {
      {{"export", "town.str", "-o", "g.geojson", "--geotransform", "0,0,1e308"},
       "streetmap: --geotransform \"0,0,1e308\": map coordinate -32768 would lie at x = -inf"},
      {{"export", "town.str", "-o", "g.geojson", "--geotransform", "0,0,1e-320"},
       "streetmap: --geotransform \"0,0,1e-320\": the scale 1e-320 is too close to 0: below "
       "2.2250738585072014e-308 a number keeps too few digits"},
      {{"export", "town.str", "-o", "g.gpkg", "--geotransform", "9007199254740992,0,1"},
       "streetmap: --geotransform \"9007199254740992,0,1\": map coordinates 0 and 1 would both lie at x = "
       "9007199254740992"},
      {{"import", "town.str", "-o", "back.str", "--geotransform", "0,0,1e308"},
       "streetmap: --geotransform \"0,0,1e308\": map coordinate -32768 would lie at x = -inf"},
  };
  for (const Case& c : cases) {
    CommandResult result = Streetmap(c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    // Only the first line is compared; whatever follows it on standard error is not fixed here.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.message);
    EXPECT_EQ(dir_.List(), before) << c.message;
  }
  // 0.125 wide, 10^15 from 0, where numbers lie 0.125 apart: the transform
  // that fits it puts the 65536 map coordinates on two or three numbers.
  dir_.Write("in.geojson", ProjectedLayer(Road(1, "[[1000000000000000, 0], [1000000000000000.125, 0]]")));
  CommandResult fit = Streetmap({"import", "in.geojson", "-o", "out.str", "--fit"});
  // Status 1 and not 2: the transform came from the layer's data, not from the command line.
  EXPECT_EQ(fit.status, 1);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // centre, 1e15 + 0.0625, falls between two doubles and rounds to 1e15, the first number in the
  // message.
  EXPECT_EQ(fit.err.rfind("streetmap: in.geojson: --fit: the transform that fits the layer, 1e+15,0,", 0), 0u)
      << fit.err;
  EXPECT_NE(fit.err.find(", cannot be used: map coordinates "), std::string::npos) << fit.err;
  EXPECT_FALSE(dir_.Exists("out.str"));
}

TEST_F(GisTest, AFailedExportLeavesNoFileAndNoTemporary) {
  BuildExampleWithMapgen();
  dir_.Write("town.gpkg", "old");
  CommandOptions small;
  // Too small a limit for the GeoPackage, so writing it fails after export has begun.
  small.fileSizeLimit = 8192;
  CommandResult result = Streetmap({"export", "town.str", "-o", "town.gpkg"}, small);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("streetmap: town.gpkg: "), std::string::npos) << result.err;
  // The file from before is still whole, so a new one must not take its place until it is
  // complete.
  EXPECT_EQ(dir_.Read("town.gpkg"), "old");
  ExpectOnly({"mapinfo.txt", "streets.txt", "town.gpkg", "town.str"});

  CommandResult format = Streetmap({"export", "town.str", "-o", "town.xyz"});
  EXPECT_EQ(format.status, 1);
  // An extension without a known format is a plain failure with status 1, while the missing
  // --a-srs below is an error of usage: there is no system to convert from.
  EXPECT_EQ(format.err, "streetmap: town.xyz: no format known for its extension; name one with -f\n");
  CommandResult usage = Streetmap({"export", "town.str", "-o", "t.gpkg", "--t-srs", "EPSG:4326"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--t-srs needs --a-srs"), std::string::npos) << usage.err;
  ExpectOnly({"mapinfo.txt", "streets.txt", "town.gpkg", "town.str"});
}

TEST_F(GisTest, WhereKeepsTheFeaturesThatPassAndTakesOnlyAFilter) {
  dir_.Write("small.txt", kSmallStreets);
  ASSERT_EQ(Mapgen("small.txt", "", "small.str", true).status, 0);
  ASSERT_EQ(Streetmap({"export", "small.str", "-o", "small.gpkg"}).status, 0);
  // Of segments 0, 1 and 2 this keeps the last two.
  CommandResult kept = Streetmap({"import", "small.gpkg", "-o", "two.str", "--where", "segment >= 1"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  std::vector<std::array<int, 4>> segments = Segments("two.str");
  ASSERT_EQ(segments.size(), 2u);
  // OAK AVE, number 1 in the source, is now the first record: the records kept move up and stay in
  // order.
  EXPECT_EQ(segments[0], (std::array<int, 4>{100, 0, 100, -50}));
  // A statement smuggled into the filter is refused, not run.
  CommandResult smuggled = Streetmap(
      {"import", "small.gpkg", "-o", "all.str", "--where", "1=1) UNION SELECT * FROM map_info --"});
  // The filter closes a bracket that it never opened, so it makes sense only when pasted into a
  // longer statement; it has to be judged as a filter on its own.
  EXPECT_EQ(smuggled.status, 1);
  EXPECT_EQ(smuggled.err.rfind("streetmap: --where \"1=1) UNION", 0), 0u) << smuggled.err;
  EXPECT_FALSE(dir_.Exists("all.str"));
}

TEST_F(GisTest, UsageErrorsAndFailuresOfBothCommands) {
  BuildExampleWithMapgen();
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "town.gpkg"}).status, 0);
  // The message is matched by its start only, which leaves room for usage help or system detail
  // after it.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string errStart;
  };
  // Status 2 goes to options that can be judged from their own words, such as a missing --output
  // or a scale of 0. Status 1 goes to what needs the files or the output to decide, such as a
  // layer that does not exist. The rows with only the program's name as message fix the status but
  // not the wording. Two rows name the input as the output, which must be refused.
  const Case cases[] = {
      {{"export", "town.str"}, 2, "streetmap: --output is required"},
      {{"import", "town.gpkg"}, 2, "streetmap: --output is required"},
      {{"import", "town.gpkg", "-o", "x.str", "--fit", "--geotransform", "0,0,1"}, 2,
       "streetmap: --fit excludes --geotransform"},
      {{"import", "town.gpkg", "-o", "x.str", "--geotransform", "0,0"}, 2,
       "streetmap: --geotransform \"0,0\" is not X0,Y0,SCALE (three numbers)"},
      {{"export", "town.str", "-o", "x.gpkg", "--geotransform", "1,2,0"}, 2,
       "streetmap: --geotransform \"1,2,0\": the scale must not be 0"},
      {{"export", "town.str", "-o", "x.gpkg", "--encoding", "NO-SUCH-CODE-PAGE"}, 2, "streetmap: "},
      {{"export", "missing.str", "-o", "x.gpkg"}, 1, "streetmap: missing.str: No such file or directory"},
      {{"import", "missing.gpkg", "-o", "x.str"}, 1, "streetmap: missing.gpkg: No such file or directory"},
      {{"import", "streets.txt", "-o", "x.str"}, 1,
       "streetmap: streets.txt: not a vector dataset that GDAL reads"},
      {{"import", "town.gpkg", "-o", "x.str", "--layer", "roads"}, 1,
       "streetmap: town.gpkg: no layer roads (its layers: streets, map_info)"},
      {{"import", "town.gpkg", "-o", "x.str", "--name-field", "label"}, 1,
       "streetmap: town.gpkg: layer streets has no field label"},
      {{"import", "town.gpkg", "-o", "town.gpkg"}, 1, "streetmap: "},
      {{"export", "town.str", "-o", "town.str"}, 1, "streetmap: "},
      {{"export", "town.str", "-o", "x.gpkg", "--a-srs", "EPSG:99999999"}, 1,
       "streetmap: x.gpkg: --a-srs \"EPSG:99999999\" is not a coordinate system"},
  };
  for (const Case& c : cases) {
    CommandResult result = Streetmap(c.arguments);
    std::string what = c.arguments[0] + " " + c.arguments.back();
    EXPECT_EQ(result.status, c.status) << what << ": " << result.err;
    EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << what << ": " << result.err;
    EXPECT_EQ(result.out, "") << what;
    // The rows write to x.str or x.gpkg at most, so these two names are enough to show that
    // nothing was written.
    EXPECT_FALSE(dir_.Exists("x.str") || dir_.Exists("x.gpkg")) << what;
  }
  // The listing after the whole table shows that the inputs named as outputs are still there and
  // that no temporary file was left by any row.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"mapinfo.txt", "streets.txt", "town.gpkg", "town.str"}));
}

TEST_F(GisTest, StreetTextOutputGoesWithItsMapInformationFile) {
  BuildExampleWithMapgen();
  ASSERT_EQ(Streetmap({"export", "town.str", "-o", "town.gpkg"}).status, 0);
  CommandResult imported = Streetmap({"import", "town.gpkg", "-o", "back.txt", "-a"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Mapgen builds the street file from the text and the back.inf that import wrote beside it, so
  // the comparison below covers both: a street, address or map setting lost in either would change
  // the bytes.
  ASSERT_EQ(Mapgen("back.txt", "back.inf", "back.str", true).status, 0);
  EXPECT_TRUE(dir_.Read("back.str") == dir_.Read("town.str"));
}

}  // namespace
}  // namespace street_test
