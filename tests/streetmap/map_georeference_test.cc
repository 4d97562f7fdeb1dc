// A town in longitude and latitude imported with --fit and exported back,
// as a user runs them: the local metric system, the files beside the map,
// and the refusal of degrees that name no system.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/streetmap_fixture.h"
#include "support/street_file_reading.h"

namespace street_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCentreLon = 18.07;
constexpr double kCentreLat = 59.33;

struct Street {
  std::string name;
  std::string highway;  // OpenStreetMap's tag value
  std::vector<std::array<double, 2>> points;  // longitude, latitude
};

// Södermalm-like: a ring road, an ellipse 0.04 degrees wide and 0.02 tall
// whose extremes are vertices, and curved streets inside it.
std::vector<Street> Town() {
  std::vector<Street> town;
  Street ring{"Ringvägen", "secondary", {}};
  for (int i = 0; i <= 72; ++i) {
    const double angle = i * 5.0 * kPi / 180.0;
    ring.points.push_back({kCentreLon + 0.02 * std::cos(angle), kCentreLat + 0.01 * std::sin(angle)});
  }
  town.push_back(ring);
  const char* names[] = {"Götgatan", "Hornsgatan", "Folkungagatan", "Rosenlundsgatan", "Café Öster gränd"};
  const char* kinds[] = {"primary", "primary", "tertiary", "residential", "living_street"};
  for (int s = 0; s < 5; ++s) {
    Street street{names[s], kinds[s], {}};
    const double heading = (20.0 + 70.0 * s) * kPi / 180.0;
    for (int i = 0; i <= 24; ++i) {
      const double t = i / 24.0 * 0.85;
      const double bend = 0.12 * std::sin(t * kPi);
      street.points.push_back({kCentreLon + 0.02 * t * std::cos(heading + bend),
                               kCentreLat + 0.01 * t * std::sin(heading + bend)});
    }
    town.push_back(street);
  }
  return town;
}

std::string TownGeoJson(const std::vector<Street>& town) {
  nlohmann::json features = nlohmann::json::array();
  for (std::size_t i = 0; i < town.size(); ++i) {
    nlohmann::json coordinates = nlohmann::json::array();
    for (const auto& point : town[i].points) coordinates.push_back({point[0], point[1]});
    features.push_back({{"type", "Feature"},
                        {"id", i + 1},
                        {"properties", {{"name", town[i].name}, {"highway", town[i].highway}}},
                        {"geometry", {{"type", "LineString"}, {"coordinates", coordinates}}}});
  }
  return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump();
}

// WGS 84's radii of curvature at a latitude: along the meridian (M) and
// across it (N), in metres.
struct Radii {
  double meridian;
  double normal;
};
Radii RadiiAt(double latitude) {
  const double a = 6378137.0;
  const double f = 1 / 298.257223563;
  const double e2 = f * (2 - f);
  const double s = std::sin(latitude * kPi / 180);
  const double w = std::sqrt(1 - e2 * s * s);
  return {a * (1 - e2) / (w * w * w), a / w};
}

class MapGeoreferenceTest : public StreetmapTest {
 protected:
  std::vector<std::array<int, 4>> Segments(const std::string& name) {
    return ReadStreetFileBytes(dir_.Read(name)).Coordinates();
  }
  // The six numbers of a world file, one a line.
  std::vector<double> WorldFile(const std::string& name) {
    std::vector<double> values;
    std::string text = dir_.Read(name);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      values.push_back(std::stod(text.substr(start, end - start)));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return values;
  }
};

// Two roads ten degrees of longitude apart reach past any UTM zone: the
// transverse Mercator centred on them keeps WGS 84 by its name in the .prj,
// as GIS programs show it.
TEST_F(MapGeoreferenceTest, AWideLayersTransverseMercatorNamesWgs84) {
  dir_.Write("wide.geojson",
             R"({"type":"FeatureCollection","features":[)"
             R"({"type":"Feature","properties":{"name":"V\u00e4stra v\u00e4gen","class":"4"},)"
             R"("geometry":{"type":"LineString","coordinates":[[13.1,59.3],[13.2,59.31],[13.3,59.3]]}},)"
             R"({"type":"Feature","properties":{"name":"\u00d6stra v\u00e4gen","class":"4"},)"
             R"("geometry":{"type":"LineString","coordinates":[[23.1,59.3],[23.2,59.31],[23.3,59.35]]}}]})");
  CommandResult imported = Streetmap({"import", "wide.geojson", "-o", "wide.str", "--fit"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The centre of 13.1..23.3 and 59.3..59.35.
  EXPECT_NE(imported.err.find("into transverse Mercator at 59.33N 18.20E ("), std::string::npos) << imported.err;
  const std::string prj = dir_.Read("wide.prj");
  EXPECT_EQ(prj.rfind("PROJCS[\"transverse Mercator at 59.33N 18.20E\",GEOGCS[\"WGS 84\",", 0), 0u) << prj;
  EXPECT_NE(prj.find("AUTHORITY[\"EPSG\",\"4326\"]]"), std::string::npos) << prj;
  EXPECT_NE(prj.find("PARAMETER[\"central_meridian\",18.2]"), std::string::npos) << prj;
}

TEST_F(MapGeoreferenceTest, ATownInDegreesIsFittedInItsUtmZoneAndComesBackWithNoNumbersCopied) {
  const std::vector<Street> town = Town();
  dir_.Write("town.geojson", TownGeoJson(town));
  CommandResult imported = Streetmap({"import", "town.geojson", "-o", "town.str", "--fit"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // 18.07E lies in zone floor(198.07 / 6) + 1 = 34.
  EXPECT_NE(imported.err.find("streetmap: projected from longitude and latitude (WGS 84) into WGS 84 / UTM zone "
                              "34N (EPSG:32634), the local system of the layer's extent\n"),
            std::string::npos)
      << imported.err;
  EXPECT_NE(imported.err.find("town.prj and town.wld"), std::string::npos) << imported.err;
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"town.geojson", "town.prj", "town.str", "town.wld"}));
  const std::string prj = dir_.Read("town.prj");
  EXPECT_EQ(prj.rfind("PROJCS[\"WGS 84 / UTM zone 34N\",", 0), 0u) << prj;
  EXPECT_NE(prj.find("AUTHORITY[\"EPSG\",\"32634\"]]"), std::string::npos) << prj;

  // The world file holds the transform that standard error gives.
  const std::vector<double> world = WorldFile("town.wld");
  ASSERT_EQ(world.size(), 6u);
  EXPECT_EQ(world[1], 0);
  EXPECT_EQ(world[2], 0);
  EXPECT_EQ(world[0], world[3]);
  double x0 = 0, y0 = 0, scale = 0;
  const std::size_t at = imported.err.find("--geotransform ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(imported.err.c_str() + at, "--geotransform %lf,%lf,%lf", &x0, &y0, &scale), 3);
  EXPECT_EQ(world[4], x0);
  EXPECT_EQ(world[5], y0);
  EXPECT_EQ(world[0], scale);

  // The map's shape is the town's: its width against its height as on the
  // ground, where a fit in degrees would make it twice as wide as tall.
  const Radii radii = RadiiAt(kCentreLat);
  const double trueWidth = 0.04 * kPi / 180 * radii.normal * std::cos(kCentreLat * kPi / 180);
  const double trueHeight = 0.02 * kPi / 180 * radii.meridian;
  int xMin = 32767, xMax = -32768, yMin = 32767, yMax = -32768;
  for (const auto& segment : Segments("town.str")) {
    for (int k = 0; k < 4; k += 2) {
      xMin = std::min(xMin, segment[k]);
      xMax = std::max(xMax, segment[k]);
      yMin = std::min(yMin, segment[k + 1]);
      yMax = std::max(yMax, segment[k + 1]);
    }
  }
  EXPECT_EQ(xMax - xMin, 65534);  // the wider side fills the range
  const double aspect = static_cast<double>(xMax - xMin) / (yMax - yMin);
  EXPECT_NEAR(aspect / (trueWidth / trueHeight), 1.0, 0.01) << aspect << " against " << trueWidth / trueHeight;

  CommandResult info = Streetmap({"info", "town.str"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\ncoordinate system: WGS 84 / UTM zone 34N (town.prj)\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\nplacement: x = "), std::string::npos) << info.out;

  // Drawn with a scale bar in its legend, which the same map alone lacks.
  dir_.Write("bare.str", dir_.Read("town.str"));
  ASSERT_EQ(Streetmap({"draw", "town.str", "-o", "town.png", "--width", "400"}).status, 0);
  ASSERT_EQ(Streetmap({"draw", "bare.str", "-o", "bare.png", "--width", "400"}).status, 0);
  EXPECT_FALSE(dir_.Read("town.png") == dir_.Read("bare.png"));
  std::filesystem::remove(dir_ / "bare.str");

  // Back to longitude and latitude with nothing but the target named:
  // every vertex within one map unit of where it was.
  CommandResult exported = Streetmap({"export", "town.str", "--t-srs", "EPSG:4326", "-o", "back.geojson"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const nlohmann::json back = nlohmann::json::parse(dir_.Read("back.geojson"));
  const nlohmann::json& features = back["features"];
  std::size_t segment = 0;
  double worst = 0;
  for (const Street& street : town) {
    for (std::size_t i = 0; i + 1 < street.points.size(); ++i, ++segment) {
      ASSERT_LT(segment, features.size());
      const nlohmann::json& line = features[segment]["geometry"]["coordinates"];
      EXPECT_EQ(features[segment]["properties"]["name"], street.name) << segment;
      for (int end = 0; end < 2; ++end) {
        const auto& expected = street.points[i + end];
        const double east = (line[end][0].get<double>() - expected[0]) * kPi / 180 * radii.normal *
                            std::cos(kCentreLat * kPi / 180);
        const double north = (line[end][1].get<double>() - expected[1]) * kPi / 180 * radii.meridian;
        worst = std::max({worst, std::fabs(east) / scale, std::fabs(north) / scale});
      }
    }
  }
  EXPECT_EQ(segment, features.size());
  EXPECT_LE(worst, 1.0) << "map units";
}

// The options export is given win over the files beside the map, each over
// its own; a file that is not what it should be is refused.
TEST_F(MapGeoreferenceTest, ExportTakesTheFilesBesideTheMapUnlessTheOptionsSayOtherwise) {
  dir_.Write("town.geojson", TownGeoJson(Town()));
  ASSERT_EQ(Streetmap({"import", "town.geojson", "-o", "town.str", "--fit"}).status, 0);
  const std::array<int, 4> first = Segments("town.str").front();
  const std::vector<double> world = WorldFile("town.wld");
  struct Case {
    std::vector<std::string> options;
    std::string crs;        // the crs member's name
    double x, y;            // where the first vertex lies
  };
  const Case cases[] = {
      {{}, "urn:ogc:def:crs:EPSG::32634", world[4] + world[0] * first[0], world[5] + world[0] * first[1]},
      {{"--geotransform", "0,0,1"}, "urn:ogc:def:crs:EPSG::32634", double(first[0]), double(first[1])},
      {{"--a-srs", "EPSG:3006"}, "urn:ogc:def:crs:EPSG::3006", world[4] + world[0] * first[0],
       world[5] + world[0] * first[1]},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"export", "town.str", "-o", "out.geojson"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    CommandResult exported = Streetmap(arguments);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const nlohmann::json out = nlohmann::json::parse(dir_.Read("out.geojson"));
    EXPECT_EQ(out["crs"]["properties"]["name"], c.crs);
    const nlohmann::json& vertex = out["features"][0]["geometry"]["coordinates"][0];
    EXPECT_NEAR(vertex[0].get<double>(), c.x, 1e-6);
    EXPECT_NEAR(vertex[1].get<double>(), c.y, 1e-6);
  }

  CommandResult shapefile = Streetmap({"export", "town.str", "-o", "town.shp"});
  EXPECT_EQ(shapefile.status, 1);
  EXPECT_EQ(shapefile.err, "streetmap: town.shp: the output is the input town.prj (town.prj of its Shapefile set)\n");
  EXPECT_FALSE(dir_.Exists("town.shp"));

  dir_.Write("town.wld", "0.5\n0\n0.25\n0.5\n100\n200\n");
  CommandResult rotated = Streetmap({"export", "town.str", "-o", "bad.geojson"});
  EXPECT_EQ(rotated.status, 1);
  EXPECT_EQ(rotated.err, "streetmap: town.wld: a rotation (lines 2 and 3 not 0): a map's placement has none\n");
  dir_.Write("town.wld", "1e-320\n0\n0\n1e-320\n100\n200\n");
  CommandResult tiny = Streetmap({"info", "town.str"});
  EXPECT_EQ(tiny.status, 1);
  EXPECT_EQ(tiny.err.rfind("streetmap: town.wld: ", 0), 0u) << tiny.err;
  std::filesystem::remove(dir_ / "town.wld");
  dir_.Write("town.prj", "LOCAL_CS[nonsense");
  CommandResult garbled = Streetmap({"export", "town.str", "-o", "bad.geojson"});
  EXPECT_EQ(garbled.status, 1);
  EXPECT_EQ(garbled.err, "streetmap: bad.geojson: town.prj: not a coordinate system (WKT) that GDAL reads\n");
  EXPECT_FALSE(dir_.Exists("bad.geojson"));
}

TEST_F(MapGeoreferenceTest, AShapefileInDegreesWithoutItsPrjIsRefusedUntilSaidWhatItIs) {
  dir_.Write("roads.geojson", TownGeoJson(Town()));
  ASSERT_EQ(RunCommand("/usr/bin/ogr2ogr", {"-f", "ESRI Shapefile", "roads.shp", "roads.geojson"}, dir_.path()).status, 0);
  ASSERT_TRUE(std::filesystem::remove(dir_ / "roads.prj"));
  const std::vector<std::string> before = dir_.List();
  for (const std::vector<std::string>& placement : {std::vector<std::string>{}, {"--fit"}}) {
    std::vector<std::string> arguments = {"import", "roads.shp", "-o", "town.str"};
    arguments.insert(arguments.end(), placement.begin(), placement.end());
    CommandResult refused = Streetmap(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "streetmap: roads.shp: layer roads has no coordinate system, and these look like "
              "longitude/latitude; say what they are (--s-srs EPSG:4326)\n");
    EXPECT_EQ(dir_.List(), before);
  }
  CommandResult taken = Streetmap({"import", "roads.shp", "-o", "town.str", "--fit", "--s-srs", "EPSG:4326"});
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_NE(taken.err.find("into WGS 84 / UTM zone 34N (EPSG:32634)"), std::string::npos) << taken.err;
  EXPECT_TRUE(dir_.Exists("town.prj") && dir_.Exists("town.wld") && dir_.Exists("town.str"));
}

TEST_F(MapGeoreferenceTest, TheFilesBesideTheMapAreTheNewMapsOrNone) {
  dir_.Write("town.geojson", TownGeoJson(Town()));
  ASSERT_EQ(Streetmap({"import", "town.geojson", "-o", "town.str", "--fit"}).status, 0);
  const std::string fitted = dir_.Read("town.str");

  // Standard output takes the street file alone.
  CommandResult streamed = Streetmap({"import", "town.geojson", "-o", "-", "--fit"});
  ASSERT_EQ(streamed.status, 0) << streamed.err;
  EXPECT_TRUE(streamed.out == fitted);
  EXPECT_NE(streamed.err.find("streetmap: note: standard output takes the street file alone: no .prj or .wld"),
            std::string::npos)
      << streamed.err;

  // A street text has them too, beside its .inf.
  ASSERT_EQ(Streetmap({"import", "town.geojson", "-o", "text.txt", "--fit"}).status, 0);
  EXPECT_EQ(dir_.Read("text.prj"), dir_.Read("town.prj"));
  EXPECT_EQ(dir_.Read("text.wld"), dir_.Read("town.wld"));

  // Metres of UTM 33N taken as they are: a system, no placement; the
  // earlier world file goes.
  dir_.Write("plain.geojson",
             R"({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::32633"}},
 "features": [{"type": "Feature", "properties": {"name": "Storgatan"},
 "geometry": {"type": "LineString", "coordinates": [[100, 200], [300, 400]]}}]})");
  ASSERT_EQ(Streetmap({"import", "plain.geojson", "-o", "town.str"}).status, 0);
  EXPECT_FALSE(dir_.Exists("town.wld"));
  EXPECT_EQ(dir_.Read("town.prj").rfind("PROJCS[\"WGS 84 / UTM zone 33N\",", 0), 0u);

  // A map in a street file's own map units has neither.
  dir_.Write("units.geojson", R"({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "LOCAL_CS[\"streetmap map units\",LOCAL_DATUM[\"street map\",32767],UNIT[\"map unit\",1],AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]"}},
 "features": [{"type": "Feature", "properties": {"name": "Storgatan"},
 "geometry": {"type": "LineString", "coordinates": [[100, 200], [300, 400]]}}]})");
  CommandResult units = Streetmap({"import", "units.geojson", "-o", "town.str"});
  ASSERT_EQ(units.status, 0) << units.err;
  EXPECT_EQ(units.err,
            "streetmap: units.geojson: layer units has no field class: every segment is class 0 (--class-field "
            "names the field of classes)\n");
  EXPECT_FALSE(dir_.Exists("town.prj") || dir_.Exists("town.wld"));

  // A Shapefile's own .prj is never the map's, nor removed for it.
  ASSERT_EQ(RunCommand("/usr/bin/ogr2ogr", {"-f", "ESRI Shapefile", "town.shp", "town.geojson"}, dir_.path()).status, 0);
  const std::string shapefilePrj = dir_.Read("town.prj");
  const std::string map = dir_.Read("town.str");
  CommandResult clash = Streetmap({"import", "town.shp", "-o", "town.str", "--fit"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("; name the output otherwise, as town.prj goes beside town.str"), std::string::npos)
      << clash.err;
  EXPECT_EQ(dir_.Read("town.prj"), shapefilePrj);
  EXPECT_FALSE(dir_.Exists("town.wld"));
  EXPECT_TRUE(dir_.Read("town.str") == map);
  // Nor when the Shapefile beside the output is not an input.
  CommandResult beside = Streetmap({"import", "plain.geojson", "-o", "town.str"});
  EXPECT_EQ(beside.status, 1);
  EXPECT_EQ(beside.err,
            "streetmap: plain.geojson: layer plain has no field class: every segment is class 0 (--class-field "
            "names the field of classes)\n"
            "streetmap: town.prj: the .prj of the Shapefile town.shp; name the output otherwise, as town.prj goes "
            "beside town.str\n");
  ASSERT_EQ(Streetmap({"import", "units.geojson", "-o", "town.str"}).status, 0);
  EXPECT_EQ(dir_.Read("town.prj"), shapefilePrj);
  CommandResult info = Streetmap({"info", "town.str"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.find("coordinate system:"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace street_test
