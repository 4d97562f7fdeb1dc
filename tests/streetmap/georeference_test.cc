// The local system chosen for a layer in degrees, the test for degrees with
// no system said, and the world file and names of a map's georeference.
#include "streetmap/gis/georeference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace streetmap {
namespace {

// Feeds the georeferencing functions small inputs built in memory and compares their results
// exactly, error texts included. Most tests walk a table of cases and stream the row's label or
// input into the failure message, so that a failing row can be told from the others. BoxOf and
// FeatureOf turn bare coordinates into the Box and SourceFeature that those functions take. The
// tests share no state and can run in any order.
Box BoxOf(double lonMin, double latMin, double lonMax, double latMax) {
  Box box;
  box.Add(Point{lonMin, latMin});
  box.Add(Point{lonMax, latMax});
  return box;
}

struct SystemCase {
  const char* what;
  Box extent;
  // Either an EPSG code, 326 (north) or 327 (south) followed by the zone in two digits, or a PROJ
  // string centred on the box. The order and spelling of its parts count, since the whole text is
  // compared.
  const char* definition;
  const char* name;
};

// Zones worked out as floor((lon + 180) / 6) + 1 of the centre; the zone's
// central meridian is 6 * zone - 183.
TEST(LocalSystem, TheUtmZoneOfTheCentreOrATransverseMercatorOnTheData) {
  // A zone is given up once an edge of the box lies more than 4.5 degrees from its meridian: 10 to
  // 20 has its centre at 15, the meridian of zone 33, but its edges are 5 away. The two polar rows
  // lie within half a degree of their centre's longitude, so there it is the latitude that rules
  // the zone out.
  const SystemCase cases[] = {
      // 18.07E: floor(198.07 / 6) + 1 = 34, meridian 21.
      {"Stockholm", BoxOf(18.0, 59.29, 18.14, 59.37), "EPSG:32634", "WGS 84 / UTM zone 34N"},
      // 58.38W 34.60S: floor(121.62 / 6) + 1 = 21, south.
      {"Buenos Aires", BoxOf(-58.45, -34.65, -58.33, -34.55), "EPSG:32721", "WGS 84 / UTM zone 21S"},
      // 179.5E: floor(359.5 / 6) + 1 = 60.
      {"Fiji by the antimeridian", BoxOf(179.2, -17.8, 179.8, -17.6), "EPSG:32760", "WGS 84 / UTM zone 60S"},
      // 179.7W: floor(0.3 / 6) + 1 = 1, written with two digits.
      {"Chukotka by the antimeridian", BoxOf(-179.9, 65.0, -179.5, 65.2), "EPSG:32601", "WGS 84 / UTM zone 1N"},
      // 180 itself would be zone 61: it belongs to 60 (meridian 177).
      {"on the antimeridian", BoxOf(180.0, 10.0, 180.0, 10.5), "EPSG:32660", "WGS 84 / UTM zone 60N"},
      // Centre 17.2: zone 33 (meridian 15); 18.0 is 3 from it, within 4.5.
      {"over the zone's edge", BoxOf(16.4, 57.0, 18.0, 57.5), "EPSG:32633", "WGS 84 / UTM zone 33N"},
      // Centre 12: zone 33 (meridian 15); 10.4 is 4.6 from it.
      {"too far from the meridian", BoxOf(10.4, 55.0, 13.6, 56.0),
       "+proj=tmerc +lat_0=55.5 +lon_0=12 +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs",
       "transverse Mercator at 55.50N 12.00E"},
      {"wider than a zone", BoxOf(10.0, 50.0, 20.0, 51.0),
       "+proj=tmerc +lat_0=50.5 +lon_0=15 +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs",
       "transverse Mercator at 50.50N 15.00E"},
      {"north of 84", BoxOf(15.0, 84.5, 16.0, 85.0),
       "+proj=tmerc +lat_0=84.75 +lon_0=15.5 +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs",
       "transverse Mercator at 84.75N 15.50E"},
      {"south of 80", BoxOf(-70.5, -81.5, -69.5, -80.5),
       "+proj=tmerc +lat_0=-81 +lon_0=-70 +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs",
       "transverse Mercator at 81.00S 70.00W"},
  };
  for (const SystemCase& c : cases) {
    const LocalSystem system = ChooseLocalSystem(c.extent);
    EXPECT_EQ(system.definition, c.definition) << c.what;
    // The name turns signs into letters and keeps two decimals, while the definition keeps the
    // sign and no spare digits: -81 and -70 become 81.00S 70.00W.
    EXPECT_EQ(system.name, c.name) << c.what;
  }
}

SourceFeature FeatureOf(const std::vector<Point>& points) {
  SourceFeature feature;
  feature.lines.push_back(points);
  return feature;
}

TEST(LonLatLook, DegreesOfATownButNotMapUnitsOrMetres) {
  // True needs longitudes within 180, latitudes within 90, a box at most 5 degrees each way, and
  // at least one number with a fraction. The false rows for range and size have fractions, so the
  // rule they are named after is what fails them. Halves and quarters are exact in binary, so 15.5
  // - 10.5 is exactly 5 and passes, while 15.75 - 10.5 is 5.25 and fails.
  const struct {
    const char* what;
    std::vector<Point> points;
    bool lonLat;
  } cases[] = {
      {"a town in degrees", {{18.0612, 59.3251}, {18.0701, 59.3302}}, true},
      {"degrees west and south", {{-58.38, -34.6}, {-58.37, -34.61}}, true},
      {"one fraction among whole numbers", {{18, 59}, {18.5, 59}}, true},
      {"five degrees wide, the limit", {{10.5, 50}, {15.5, 50}}, true},
      {"whole map units", {{0, 0}, {3, 2}, {-4, 1}}, false},
      {"map units of a street file", {{-1200, 300}, {2500.5, -800}}, false},
      {"metres of a projected system", {{674032.25, 6580120.5}, {674100, 6580000}}, false},
      {"past 180 degrees", {{180.5, 10}, {180.25, 10.5}}, false},
      {"past 90 degrees", {{10.5, 90.5}, {10.25, 89.5}}, false},
      {"wider than five degrees", {{10.5, 50}, {15.75, 50}}, false},
      {"taller than five degrees", {{10.5, 40}, {10.5, 45.25}}, false},
  };
  for (const auto& c : cases) {
    const std::vector<SourceFeature> features = {FeatureOf(c.points)};
    EXPECT_EQ(LooksLikeLonLat(features), c.lonLat) << c.what;
  }
  // With no coordinates to judge, the answer is no, whether the layer is empty or its feature has
  // no line.
  EXPECT_FALSE(LooksLikeLonLat(std::vector<SourceFeature>{}));
  SourceFeature point;
  point.hasLineGeometry = false;
  EXPECT_FALSE(LooksLikeLonLat(std::vector<SourceFeature>{point}));
}

// Comparing bits tells -0.0 from 0.0, which compare equal as doubles.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

TEST(WorldFile, SixLinesThatReadBackAsTheSameDoubles) {
  EXPECT_EQ(FormatWorldFile(GeoTransform{674000.5, 6580000, 0.25}), "0.25\n0\n0\n0.25\n674000.5\n6580000\n");
  // Values that a fixed number of decimals or too few digits would change: 1.0000000000000002 is
  // the next double after 1, and 5e-324 is the smallest above 0.
  const GeoTransform awkward[] = {
      {0.1, 1.0 / 3.0, 0.036204427705376324},
      {-0.0, 333312.7773645942, 1.0000000000000002},
      {1e20, -6.02214076e23, 5e-324},
      {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 2.2250738585072014e-308},
      {-123456789.98765432, 9.999999999999999e-6, 1e-5},
  };
  for (const GeoTransform& transform : awkward) {
    const std::string text = FormatWorldFile(transform);
    GeoTransform back;
    std::string error;
    ASSERT_TRUE(ParseWorldFile(text, back, error)) << text << error;
    EXPECT_EQ(Bits(back.x0), Bits(transform.x0)) << text;
    EXPECT_EQ(Bits(back.y0), Bits(transform.y0)) << text;
    EXPECT_EQ(Bits(back.scale), Bits(transform.scale)) << text;
  }
}

TEST(WorldFile, ReadsWhatOtherProgramsWriteAndRefusesTheRest) {
  GeoTransform transform;
  std::string error;
  // Blanks and tabs around a number, CRLF line ends, a plus sign and a rotation of -0 are all
  // accepted.
  ASSERT_TRUE(ParseWorldFile("  2.5 \r\n0.0\r\n-0\r\n+2.5\r\n 100\t\r\n-200.75\r\n", transform, error)) << error;
  EXPECT_EQ(transform.x0, 100);
  EXPECT_EQ(transform.y0, -200.75);
  EXPECT_EQ(transform.scale, 2.5);
  ASSERT_TRUE(ParseWorldFile("1\n0\n0\n1\n5\n6", transform, error)) << error;  // no end to the last line
  EXPECT_EQ(transform.x0, 5);

  const struct {
    std::string text;
    std::string error;
  } refused[] = {
      {"", "line 1: 6 lines of numbers needed, 0 found"},
      {"1\n0\n0\n1\n5\n", "line 6: 6 lines of numbers needed, 5 found"},
      {"1\n0\n0\n1\n5\n6\n7\n", "line 7: more than 6 lines"},
      {"1\n0\n\n0\n1\n5\n6\n", "line 3: no number"},
      {"1\n0\n0\n1\n5 6\n6\n", "line 5: \"5 6\" is not a number"},
      {"1\n0\n0\n1\nnan\n6\n", "line 5: \"nan\" is not a number"},
      {"1\n0\n0\n1\n5\ninf\n", "line 6: \"inf\" is not a number"},
      {"1\n0\n0\n1\n0x10\n6\n", "line 5: \"0x10\" is not a number"},
      {"1\n0.5\n0\n1\n5\n6\n", "a rotation (lines 2 and 3 not 0): a map's placement has none"},
      {"2\n0\n0\n-2\n5\n6\n", "two scales (line 1 2, line 4 -2): a map's placement has one"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(ParseWorldFile(c.text, transform, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(CompanionFiles, BesideTheMapUnderItsNameWithoutItsExtension) {
  // Only the last extension of the last path part goes. A dot in a directory name does not count,
  // nor does one that starts the file name, so .town keeps its whole name.
  const struct {
    std::string map;
    std::string prj;
    std::string wld;
  } cases[] = {
      {"town.str", "town.prj", "town.wld"},
      {"maps/town.txt", "maps/town.prj", "maps/town.wld"},
      {"town", "town.prj", "town.wld"},
      {"my.maps/town", "my.maps/town.prj", "my.maps/town.wld"},
      {".town", ".town.prj", ".town.wld"},
      {"old.town.str", "old.town.prj", "old.town.wld"},
  };
  for (const auto& c : cases) {
    const CompanionNames names = CompanionsOf(c.map);
    EXPECT_EQ(names.prj, c.prj) << c.map;
    EXPECT_EQ(names.wld, c.wld) << c.map;
  }
}

TEST(CompanionFiles, TheSystemsNameFromItsWkt) {
  EXPECT_EQ(WktName("PROJCS[\"WGS 84 / UTM zone 34N\",GEOGCS[\"WGS 84\"]]"), "WGS 84 / UTM zone 34N");
  // Blanks and a line break may stand before the name, and a doubled quote inside it stands for
  // one. A text without a complete quoted name gives an empty string.
  EXPECT_EQ(WktName("PROJCRS[\n  \"Stockholm \"\"local\"\" grid\",\n BASEGEOGCRS[\"SWEREF99\"]]"),
            "Stockholm \"local\" grid");
  EXPECT_EQ(WktName("LOCAL_CS[]"), "");
  EXPECT_EQ(WktName("not a system"), "");
  EXPECT_EQ(WktName("GEOGCS[\"unended"), "");
}

TEST(CompanionFiles, TheLengthOfAProjectedSystemsUnit) {
  // The unit wanted is that of the projected system's own axes: the degree of the system inside it
  // and the foot within CONVERSION must be passed over, and brackets within quotes must not count
  // as nesting. 0 is the answer where there is no such length, map units of a local system
  // included.
  const struct {
    const char* what;
    const char* wkt;
    double metres;
  } cases[] = {
      {"UTM in WKT 1, as import writes it",
       "PROJCS[\"WGS 84 / UTM zone 34N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
       "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION["
       "\"Transverse_Mercator\"],PARAMETER[\"central_meridian\",21],UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],"
       "AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH]]",
       1},
      {"US survey feet",
       "PROJCS[\"NAD83 / Texas Central (ftUS)\",GEOGCS[\"NAD83\",UNIT[\"degree\",0.0174532925199433]],"
       "PROJECTION[\"Lambert_Conformal_Conic_2SP\"],UNIT[\"US survey foot\",0.304800609601219]]",
       0.304800609601219},
      {"WKT 2, the unit on the axes and another in the conversion",
       "PROJCRS[\"local grid\",BASEGEOGCRS[\"WGS 84\",ANGLEUNIT[\"degree\",0.0174532925199433]],"
       "CONVERSION[\"grid\",METHOD[\"Transverse Mercator\"],PARAMETER[\"False easting\",0,"
       "LENGTHUNIT[\"foot\",0.3048]]],CS[Cartesian,2],AXIS[\"(E)\",east,ORDER[1],LENGTHUNIT[\"metre\",1]],"
       "AXIS[\"(N)\",north,ORDER[2],LENGTHUNIT[\"metre\",1]]]",
       1},
      {"brackets in a name", "PROJCS[\"grid [UNIT[\"\"x\"\",9]]\",UNIT[\"metre\",1]]", 1},
      {"degrees", "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\"],UNIT[\"degree\",0.0174532925199433]]", 0},
      {"map units", "LOCAL_CS[\"streetmap map units\",LOCAL_DATUM[\"street map\",32767],UNIT[\"map unit\",1]]", 0},
      {"no unit", "PROJCS[\"bare\",PROJECTION[\"Mercator_1SP\"]]", 0},
      {"not WKT", "EPSG:32634", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WktMetresPerUnit(c.wkt), c.metres) << c.what;
}

TEST(CompanionFiles, OnlyAPlacementOtherThanTheIdentityNeedsAWorldFile) {
  // The default transform is the identity, with origin 0, 0 and scale 1; the rows below change one
  // of the three values at a time.
  EXPECT_TRUE(IsIdentity(GeoTransform{}));
  EXPECT_FALSE(IsIdentity(GeoTransform{0, 0, 2}));
  EXPECT_FALSE(IsIdentity(GeoTransform{0.5, 0, 1}));
  EXPECT_FALSE(IsIdentity(GeoTransform{0, -1, 1}));
}

}  // namespace
}  // namespace streetmap
