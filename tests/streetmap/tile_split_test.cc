// A city too large for one street file: split on import into a directory
// of tiles and their index, and the tiles exported back as one city, the
// roads that the split cut joined again.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/streetmap_fixture.h"
#include "support/street_file_reading.h"

namespace street_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The city's south-west corner, and metres per degree there (a sphere is
// near enough to lay out a grid; the checks use GDAL's projection).
constexpr double kLon0 = 18.00;
constexpr double kLat0 = 59.30;
constexpr double kMetresPerDegree = 111320.0;

struct Road {
  std::string id;
  std::string highway;
  std::string name;  // UTF-8; empty for an unnamed way
  std::vector<std::array<double, 2>> lonLat;
};

std::array<double, 2> LonLat(double east, double north) {
  return {kLon0 + east / (kMetresPerDegree * std::cos(kLat0 * kPi / 180)), kLat0 + north / kMetresPerDegree};
}

// 64 streets each way 80 m apart, each one way of 127 segments 40 m long
// bowing a few metres between its ends; three arterials on arcs of 400
// segments about the centre; a few unnamed service roads. Every name is
// the city's own, long, with å, ä and ö.
std::vector<Road> City() {
  const char* stems[] = {"Östra Långgatan", "Västra Ågatan", "Södra Järnvägsgatan", "Norra Strömgatan",
                         "Kvarnbäcksvägen", "Älvsborgsgatan", "Hälsingegatan", "Björkängsvägen"};
  std::vector<Road> city;
  int id = 41000000;
  for (int direction = 0; direction < 2; ++direction) {
    for (int street = 0; street < 64; ++street) {
      Road road;
      road.id = "way/" + std::to_string(id++);
      road.highway = street % 8 == 0 ? "secondary" : "residential";
      road.name = std::string(stems[(street + direction * 3) % 8]) + " " + std::to_string(street / 8 + 1) +
                  (direction == 0 ? "" : " V");
      for (int v = 0; v <= 127; ++v) {
        const double along = 40.0 * v;
        const double bend = 6.0 * std::sin(kPi * v / 127) + 80.0 * street + 3.0;
        road.lonLat.push_back(direction == 0 ? LonLat(along + 7.0, bend) : LonLat(bend, along + 11.0));
      }
      city.push_back(road);
    }
  }
  const char* arterials[] = {"Ringvägen", "Götaleden", "Väg Åre-Östersund"};
  for (int a = 0; a < 3; ++a) {
    Road road{"way/" + std::to_string(id++), "primary", arterials[a], {}};
    const double radius = 1300.0 + 450.0 * a;
    for (int v = 0; v <= 400; ++v) {
      const double angle = -0.3 + (kPi + 0.6) * v / 400 + a;
      road.lonLat.push_back(LonLat(2550 + radius * std::cos(angle), 2550 + radius * std::sin(angle)));
    }
    city.push_back(road);
  }
  for (int s = 0; s < 6; ++s) {
    Road road{"way/" + std::to_string(id++), "service", "", {}};
    for (int v = 0; v <= 30; ++v) road.lonLat.push_back(LonLat(300.0 + 810 * s + 2.0 * v, 4700.0 - 25.0 * v));
    city.push_back(road);
  }
  return city;
}

int SegmentsOf(const std::vector<Road>& city) {
  int segments = 0;
  for (const Road& road : city) segments += static_cast<int>(road.lonLat.size()) - 1;
  return segments;
}

std::string CityGeoJson(const std::vector<Road>& city) {
  nlohmann::json features = nlohmann::json::array();
  for (const Road& road : city) {
    nlohmann::json properties = {{"@id", road.id}, {"highway", road.highway}};
    if (!road.name.empty()) properties["name"] = road.name;
    nlohmann::json coordinates = nlohmann::json::array();
    for (const auto& p : road.lonLat) coordinates.push_back({p[0], p[1]});
    features.push_back({{"type", "Feature"},
                        {"properties", properties},
                        {"geometry", {{"type", "LineString"}, {"coordinates", coordinates}}}});
  }
  return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump();
}

struct WorldSegment {
  double x1, y1, x2, y2;
};

double Distance(double x, double y, const WorldSegment& s) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

// A world file's six numbers: A D B E C F.
std::vector<double> WorldFile(const std::string& text) {
  std::vector<double> values;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) values.push_back(std::stod(text.substr(at, end - at)));
    at = end + 1;
  }
  return values;
}

class TileSplitTest : public StreetmapTest {
 protected:
  CommandResult Gdal(const char* program, const std::vector<std::string>& arguments) {
    return RunCommand(std::string("/usr/bin/") + program, arguments, dir_.path());
  }
  // The features of a layer as GeoJSON, through ogr2ogr.
  nlohmann::json Features(const std::string& file, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"-f", "GeoJSON", "read.geojson", file};
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::filesystem::remove(dir_ / "read.geojson");
    const CommandResult copy = Gdal("ogr2ogr", arguments);
    EXPECT_EQ(copy.status, 0) << copy.err;
    return nlohmann::json::parse(dir_.Read("read.geojson"))["features"];
  }
};

TEST_F(TileSplitTest, ACityComesInAsTilesThatEachFitAndGoesBackAsOneCity) {
  const std::vector<Road> city = City();
  ASSERT_GT(SegmentsOf(city), 15000);
  dir_.Write("city.geojson", CityGeoJson(city));
  const CommandResult split = Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "city"});
  ASSERT_EQ(split.status, 0) << split.err;

  // The index: one polygon a tile, as ogrinfo reads it.
  const nlohmann::json index = nlohmann::json::parse(dir_.Read("city/index.geojson"));
  const nlohmann::json& entries = index["features"];
  ASSERT_GT(entries.size(), 4u);
  const CommandResult info = Gdal("ogrinfo", {"-ro", "-so", "-al", "city/index.geojson"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Feature Count: " + std::to_string(entries.size())), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Geometry: Polygon"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("UTM zone 34N"), std::string::npos) << info.out;

  // Every tile within the street file's limits; its title the city's and its place.
  struct TileRead {
    ReadStreetFileResult map;
    std::vector<double> world;  // A D B E C F
    double xMin, yMin, xMax, yMax;
  };
  std::vector<TileRead> tiles;
  for (const nlohmann::json& entry : entries) {
    const std::string file = entry["properties"]["file"];
    const std::string stem = file.substr(0, file.size() - 4);
    TileRead tile{ReadStreetFileBytes(dir_.Read("city/" + file)), WorldFile(dir_.Read("city/" + stem + ".wld")),
                  entry["properties"]["x_min"], entry["properties"]["y_min"], entry["properties"]["x_max"],
                  entry["properties"]["y_max"]};
    ASSERT_TRUE(tile.map.loaded) << file;
    ASSERT_EQ(tile.world.size(), 6u) << file;
    EXPECT_LE(tile.map.segments.size(), static_cast<std::size_t>(street::kSegmentCapacity)) << file;
    EXPECT_LE(tile.map.names.size(), static_cast<std::size_t>(street::kNameCapacity)) << file;
    EXPECT_EQ(entry["properties"]["segments"], tile.map.segments.size()) << file;
    EXPECT_EQ(std::string(tile.map.info.title), "city " + stem) << file;
    EXPECT_EQ(dir_.Read("city/" + stem + ".prj"), dir_.Read("city/index.prj")) << file;
    tiles.push_back(std::move(tile));
  }

  // Every vertex of the city, projected by GDAL into the index's system,
  // lies within one map unit of a segment of a tile that holds it.
  const nlohmann::json world = Features("city.geojson", {"-t_srs", "city/index.prj"});
  ASSERT_EQ(world.size(), city.size());
  std::vector<std::vector<WorldSegment>> placed(tiles.size());
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    const std::vector<double>& w = tiles[t].world;
    for (const ReadSegment& s : tiles[t].map.segments) {
      placed[t].push_back({w[4] + w[0] * s.x1, w[5] + w[3] * s.y1, w[4] + w[0] * s.x2, w[5] + w[3] * s.y2});
    }
  }
  int vertices = 0;
  for (const nlohmann::json& feature : world) {
    for (const nlohmann::json& vertex : feature["geometry"]["coordinates"]) {
      const double x = vertex[0], y = vertex[1];
      double nearest = 1e300;
      double unit = 0;
      for (std::size_t t = 0; t < tiles.size(); ++t) {
        if (x < tiles[t].xMin || x > tiles[t].xMax || y < tiles[t].yMin || y > tiles[t].yMax) continue;
        for (const WorldSegment& s : placed[t]) {
          const double d = Distance(x, y, s);
          if (d < nearest) {
            nearest = d;
            unit = tiles[t].world[0];
          }
        }
      }
      ASSERT_LE(nearest, unit) << feature["properties"].dump() << " at " << x << ", " << y;
      ++vertices;
    }
  }
  EXPECT_EQ(vertices, SegmentsOf(city) + static_cast<int>(city.size()));

  // Back as one city: a road for every road that went in, with its name and class.
  const CommandResult exported = Streetmap({"export", "city", "-o", "city.gpkg"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const nlohmann::json roads = Features("city.gpkg", {"streets"});
  EXPECT_EQ(roads.size(), city.size());
  const std::map<std::string, std::string> classOf = {
      {"primary", "3"}, {"secondary", "4"}, {"residential", "7"}, {"service", "9"}};
  std::multiset<std::pair<std::string, std::string>> in, out;
  for (const Road& road : city) in.insert({road.name, classOf.at(road.highway)});
  std::set<std::string> tileNames;
  for (const nlohmann::json& road : roads) {
    const nlohmann::json& p = road["properties"];
    out.insert({p["name"].get<std::string>(), p["class"].get<std::string>()});
    EXPECT_FALSE(p["tile"].get<std::string>().empty());
    tileNames.insert(p["tile"].get<std::string>());
  }
  EXPECT_EQ(out, in);
  // The arterials cross tiles: some roads came from more than one.
  EXPECT_TRUE(std::any_of(tileNames.begin(), tileNames.end(),
                          [](const std::string& t) { return t.find(',') != std::string::npos; }));
  // The city exported, split again and exported again is the same city:
  // the old cut points lie on the new tiles' edges, and roads that ran
  // along them stay whole.
  const CommandResult again = Streetmap({"import", "city.gpkg", "--split", "again"});
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(Streetmap({"export", "again", "-o", "again.gpkg"}).status, 0);
  EXPECT_EQ(Features("again.gpkg", {"streets"}).size(), city.size());
  // The index file names the directory as well.
  const CommandResult byIndex = Streetmap({"export", "city/index.geojson", "-o", "byindex.geojson"});
  ASSERT_EQ(byIndex.status, 0) << byIndex.err;
  EXPECT_EQ(nlohmann::json::parse(dir_.Read("byindex.geojson"))["features"].size(), city.size());
}

TEST_F(TileSplitTest, ADryRunListsTheTilesAndWritesNothing) {
  std::vector<Road> city = City();
  dir_.Write("city.geojson", CityGeoJson(city));
  const CommandResult dry = Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "city", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "city"));
  // The segments of the layer and one more for each cut, and a line a tile.
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(dry.out, counts, std::regex("^city.geojson: layer city, ([0-9]+) segments in ([0-9]+) tiles")))
      << dry.out;
  EXPECT_GT(std::stoi(counts[1]), SegmentsOf(city));
  const std::regex tileLine("\ncity/q[0-3]*\\.str: [0-9]+ segments, [0-9]+ names, x [0-9]+\\.\\.[0-9]+, y [0-9]+\\.\\.[0-9]+, "
                            "--geotransform [0-9.]+,[0-9.]+,[0-9.]+");
  const auto lines = std::distance(std::sregex_iterator(dry.out.begin(), dry.out.end(), tileLine), std::sregex_iterator());
  EXPECT_EQ(lines, std::stoi(counts[2])) << dry.out;
  EXPECT_GT(lines, 4);
}

TEST_F(TileSplitTest, AnOldTileDirectoryIsReplacedAsASetAndOtherDirectoriesAreRefused) {
  std::vector<Road> city = City();
  dir_.Write("city.geojson", CityGeoJson(city));
  ASSERT_EQ(Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "city"}).status, 0);
  const std::string index = dir_.Read("city/index.geojson");
  const std::string tile = dir_.Read("city/q00.str");
  // A write that fails part way (a file size limit: as a full disk) leaves
  // the old set whole, and a new directory not made.
  CommandOptions limited;
  limited.fileSizeLimit = 8000;  // less than a tile of a thousand segments
  const CommandResult failed = Streetmap(
      {"import", "city.geojson", "--class-map", "osm", "--where", "highway <> 'service'", "--split", "city"}, limited);
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(dir_.Read("city/index.geojson") == index);
  EXPECT_TRUE(dir_.Read("city/q00.str") == tile);
  EXPECT_EQ(Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "town"}, limited).status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "town"));
  // The service roads alone fit one tile: the old tiles go.
  const CommandResult again = Streetmap(
      {"import", "city.geojson", "--class-map", "osm", "--where", "highway = 'service'", "--split", "city"});
  ASSERT_EQ(again.status, 0) << again.err;
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "city")) {
    files.insert(entry.path().filename().string());
  }
  EXPECT_EQ(files, (std::set<std::string>{"index.geojson", "index.prj", "q.str", "q.prj", "q.wld"}));

  // A directory of other files is not the split's to fill.
  std::filesystem::create_directory(dir_ / "photos");
  dir_.Write("photos/summer.jpg", "JFIF");
  const CommandResult refused = Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "photos"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("photos: holds files but no index.geojson"), std::string::npos) << refused.err;
  dir_.Write("plain", "a file");
  const CommandResult file = Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "plain"});
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.err.find("plain: not a directory"), std::string::npos) << file.err;
}

TEST_F(TileSplitTest, OnePlaceHoldingMoreThanAFileIsRefusedWithItsPlace) {
  // A junction where the same short way was traced over and over, more
  // times than a street file has segments, and a road far away.
  std::vector<Road> layer;
  for (int i = 0; i <= street::kSegmentCapacity; ++i) {
    layer.push_back({"way/" + std::to_string(i), "footway", "Trappgången", {LonLat(10, 10), LonLat(10.5, 10.5)}});
  }
  layer.push_back({"way/9", "residential", "Ängsvägen", {LonLat(2000, 2000), LonLat(2100, 2050)}});
  dir_.Write("traced.geojson", CityGeoJson(layer));
  const CommandResult refused = Streetmap({"import", "traced.geojson", "--class-map", "osm", "--split", "traced"});
  EXPECT_EQ(refused.status, 1);
  // The place: a digit for each of the 16 cuts the split makes at most.
  EXPECT_TRUE(std::regex_search(refused.err, std::regex("traced.geojson: tile q[0-3]{16} \\(x ")))
      << refused.err;
  EXPECT_NE(refused.err.find("holds " + std::to_string(street::kSegmentCapacity + 1) + " segments"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "traced"));
}

TEST_F(TileSplitTest, AMergedLayerHasOneFeatureARunAndImportsAsTheSameFile) {
  BuildExampleWithMapgen("town.str");
  const std::string town = dir_.Read("town.str");
  const ReadStreetFileResult map = ReadStreetFileBytes(town);
  ASSERT_TRUE(map.loaded);
  const CommandResult merged = Streetmap({"export", "town.str", "--merge", "-o", "town.gpkg"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  const nlohmann::json features = Features("town.gpkg", {"streets"});
  // Each feature lists its segments; together they are every segment once, in order.
  int next = 0;
  for (const nlohmann::json& feature : features) {
    const std::string list = feature["properties"]["segments"];
    const std::size_t dash = list.find('-');
    const int first = std::stoi(list.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(list.substr(dash + 1));
    EXPECT_EQ(first, next) << list;
    EXPECT_EQ(feature["geometry"]["coordinates"].size(), static_cast<std::size_t>(last - first + 2)) << list;
    next = last + 1;
  }
  EXPECT_EQ(next, static_cast<int>(map.segments.size()));
  const CommandResult back = Streetmap({"import", "town.gpkg", "-a", "-o", "back.str"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(dir_.Read("back.str"), town);
}

}  // namespace
}  // namespace street_test
