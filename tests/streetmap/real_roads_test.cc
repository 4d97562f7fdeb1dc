// A town's roads as OpenStreetMap gives them, in longitude and latitude,
// imported the way a user first brings a city in (--class-map osm
// --simplify 2 --snap 2 --fit --lines-only) and exported back to WGS84
// with nothing copied by hand: classes by the table, the shape kept, every
// junction kept, the gap of a metre joined, one name entry a street, and
// every vertex back where it was.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "streetmap/streetmap_fixture.h"
#include "support/street_file_reading.h"

namespace street_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The town's origin, and the radii of curvature of the WGS84 ellipsoid
// there: along the meridian (M) and across it (N), in metres.
constexpr double kLon0 = 18.07;
constexpr double kLat0 = 59.33;
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669437999014;

double MeridianRadius(double lat) {
  const double s = std::sin(lat * kPi / 180);
  return kA * (1 - kE2) / std::pow(1 - kE2 * s * s, 1.5);
}
double NormalRadius(double lat) {
  const double s = std::sin(lat * kPi / 180);
  return kA / std::sqrt(1 - kE2 * s * s);
}

using Metres = std::array<double, 2>;  // east, north of the origin

// Metres on the ground to longitude and latitude, and back (exact to well
// under a millimetre over the few kilometres of the town).
std::array<double, 2> ToLonLat(const Metres& m) {
  const double lat = kLat0 + m[1] / MeridianRadius(kLat0) * 180 / kPi;
  const double mid = (kLat0 + lat) / 2;
  return {kLon0 + m[0] / (NormalRadius(mid) * std::cos(mid * kPi / 180)) * 180 / kPi, lat};
}
Metres ToMetres(const std::array<double, 2>& lonLat) {
  const double mid = (kLat0 + lonLat[1]) / 2;
  return {(lonLat[0] - kLon0) * kPi / 180 * NormalRadius(mid) * std::cos(mid * kPi / 180),
          (lonLat[1] - kLat0) * kPi / 180 * MeridianRadius(kLat0)};
}

struct Way {
  std::string id;       // OpenStreetMap's @id
  std::string highway;  // empty for the park
  std::string name;     // UTF-8; empty for an unnamed way
  std::vector<std::vector<Metres>> parts;  // one for a LineString
  bool polygon = false;
};

std::vector<Metres> Straight(Metres from, Metres to, int vertices) {
  std::vector<Metres> points;
  for (int i = 0; i < vertices; ++i) {
    const double t = static_cast<double>(i) / (vertices - 1);
    points.push_back({from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1])});
  }
  return points;
}

// Götgatan's arc: 61 vertices 20 m apart eastwards, bowing 15 m north.
Metres Gotgatan(int k) { return {400.0 + 20 * k, 15 * std::sin(kPi * k / 60)}; }
// The motorway: 201 vertices 200 m apart northwards over 40 km, bowing
// 300 m east; its vertex 100 is the origin, where the first link leaves.
Metres Motorway(int k) { return {300 * std::sin(kPi * (k - 100) * 200 / 40000.0), (k - 100) * 200.0}; }

// The town, its ways in the order of the layer (a street's ways apart, as
// in a real extract). The junctions are shared vertices; Renée Väg starts
// one metre east of Åsögatan's north end, which it should meet.
std::vector<Way> Town() {
  std::vector<Way> town;
  Way motorway{"way/100", "motorway", "Essingeleden", {{}}};
  for (int k = 0; k <= 200; ++k) motorway.parts[0].push_back(Motorway(k));
  Way gotgatan{"way/200", "primary", "Götgatan", {{}}};
  for (int k = 0; k <= 60; ++k) gotgatan.parts[0].push_back(Gotgatan(k));
  Way onRamp{"way/300", "motorway_link", "", {{}}};
  for (int i = 0; i <= 10; ++i) onRamp.parts[0].push_back({40.0 * i, -30 * std::sin(kPi * i / 10)});
  onRamp.parts[0].back() = Gotgatan(0);
  Way offRamp{"way/301", "motorway_link", "", {{}}};
  const Metres leave = Motorway(101);
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0;
    offRamp.parts[0].push_back({leave[0] + t * (400 - leave[0]), leave[1] * (1 - t) + 25 * std::sin(kPi * t)});
  }
  offRamp.parts[0].back() = Gotgatan(0);
  // Götgatan's vertices 20 and 40 (x 800 and 1200) are junctions.
  Way asoSouth{"way/400", "residential", "Åsögatan", {Straight(Gotgatan(20), {800, 300}, 7)}};
  Way asoNorth{"way/401", "residential", "Åsögatan", {Straight({800, 300}, {800, 600}, 7)}};
  Way hogSouth{"way/500", "residential", "Högbergsgatan", {Straight(Gotgatan(40), {1200, 300}, 7)}};
  Way hogNorth{"way/501", "residential", "Högbergsgatan", {Straight({1200, 300}, {1200, 600}, 7)}};
  Way renee{"way/600", "residential", "Renée Väg", {{}}};
  for (int i = 0; i <= 20; ++i) renee.parts[0].push_back({801 + 399.0 * i / 20, 600 + 6 * std::sin(kPi * i / 20)});
  renee.parts[0].back() = {1200, 600};  // Högbergsgatan's north end
  // Two unnamed service roads off Götgatan's vertex 30, one wobbling by a
  // few centimetres as a traced way does.
  Way serviceA{"way/700", "service", "", {{}}};
  for (int i = 0; i <= 15; ++i) serviceA.parts[0].push_back({1000 + 0.03 * (i % 2), Gotgatan(30)[1] - 20.0 * i});
  serviceA.parts[0][0] = Gotgatan(30);
  Way serviceB{"way/701", "service", "", {Straight({1000, -300}, {1100, -350}, 4)}};
  serviceB.parts[0][0] = serviceA.parts[0].back();
  Way olandsgatan{"way/800", "living_street", "Ölandsgatan",
                  {Straight({500, -300}, {700, -300}, 5), Straight({1300, -300}, {1500, -300}, 5)}};
  Way park{"way/900", "", "Vitabergsparken", {{{900, 100}, {1100, 100}, {1100, 250}, {900, 250}, {900, 100}}}, true};
  town = {asoSouth, motorway, gotgatan, hogSouth, onRamp, park, renee, asoNorth, offRamp,
          serviceA, hogNorth, olandsgatan, serviceB};
  return town;
}

nlohmann::json Coordinates(const std::vector<Metres>& points) {
  nlohmann::json coordinates = nlohmann::json::array();
  for (const Metres& point : points) {
    const std::array<double, 2> lonLat = ToLonLat(point);
    coordinates.push_back({lonLat[0], lonLat[1]});
  }
  return coordinates;
}

std::string TownGeoJson(const std::vector<Way>& town) {
  nlohmann::json features = nlohmann::json::array();
  for (const Way& way : town) {
    nlohmann::json properties = {{"@id", way.id}};
    if (!way.highway.empty()) properties["highway"] = way.highway;
    if (!way.name.empty()) properties["name"] = way.name;
    if (way.polygon) properties["leisure"] = "park";
    nlohmann::json geometry;
    if (way.polygon) {
      geometry = {{"type", "Polygon"}, {"coordinates", {Coordinates(way.parts[0])}}};
    } else if (way.parts.size() == 1) {
      geometry = {{"type", "LineString"}, {"coordinates", Coordinates(way.parts[0])}};
    } else {
      nlohmann::json lines = nlohmann::json::array();
      for (const auto& part : way.parts) lines.push_back(Coordinates(part));
      geometry = {{"type", "MultiLineString"}, {"coordinates", lines}};
    }
    features.push_back({{"type", "Feature"}, {"properties", properties}, {"geometry", geometry}});
  }
  return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump();
}

// The names of the town as a street file holds them, in CP437.
const std::map<std::string, std::string> kStoredNames = {
    {"Essingeleden", "Essingeleden"},     {"Götgatan", "G\x94tgatan"},
    {"Åsögatan", "\x8fs\x94gatan"},       {"Högbergsgatan", "H\x94gbergsgatan"},
    {"Renée Väg", "Ren\x82" "e V\x84g"}, {"Ölandsgatan", "\x99landsgatan"},
    {"", ""}};

class RealRoadsTest : public StreetmapTest {};

TEST_F(RealRoadsTest, ATownInLongitudeAndLatitudeComesInWithItsShapeAndGoesBackWhereItWas) {
  const std::vector<Way> town = Town();
  dir_.Write("town.geojson", TownGeoJson(town));
  CommandResult imported = Streetmap({"import", "town.geojson", "-o", "town.str", "--class-map", "osm",
                                      "--simplify", "2", "--snap", "2", "--fit", "--lines-only"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("snapped 1 end point within 2 map units"), std::string::npos) << imported.err;
  EXPECT_NE(imported.err.find("--lines-only skipped 1 Polygon"), std::string::npos) << imported.err;
  const ReadStreetFileResult map = ReadStreetFileBytes(dir_.Read("town.str"));
  ASSERT_TRUE(map.loaded);

  // One name entry a street, in the order the layer first names them, and
  // one for every unnamed way; each street's segments one after another.
  EXPECT_EQ(map.names, (std::vector<std::string>{kStoredNames.at("Åsögatan"), kStoredNames.at("Essingeleden"),
                                                 kStoredNames.at("Götgatan"), kStoredNames.at("Högbergsgatan"),
                                                 "", kStoredNames.at("Renée Väg"),
                                                 kStoredNames.at("Ölandsgatan")}));
  for (std::size_t i = 1; i < map.segments.size(); ++i) {
    EXPECT_GE(map.segments[i].name, map.segments[i - 1].name) << "segment " << i + 1;
  }

  // Classes by OpenStreetMap's table: motorway 1, its links 1a, primary 3,
  // residential 7, living_street 8, service 9.
  std::map<std::string, std::set<std::pair<int, int>>> classes;
  for (const ReadSegment& s : map.segments) classes[map.names[s.name]].insert({s.classNumber, s.classLetter});
  const std::set<std::pair<int, int>> residential = {{7, 0}};
  EXPECT_EQ(classes[kStoredNames.at("Essingeleden")], (std::set<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(classes[kStoredNames.at("Götgatan")], (std::set<std::pair<int, int>>{{3, 0}}));
  EXPECT_EQ(classes[kStoredNames.at("Åsögatan")], residential);
  EXPECT_EQ(classes[kStoredNames.at("Högbergsgatan")], residential);
  EXPECT_EQ(classes[kStoredNames.at("Renée Väg")], residential);
  EXPECT_EQ(classes[kStoredNames.at("Ölandsgatan")], (std::set<std::pair<int, int>>{{8, 0}}));
  EXPECT_EQ(classes[""], (std::set<std::pair<int, int>>{{1, 1}, {9, 0}}));

  // A street straight between its junctions needs one segment from one to
  // the next: Åsögatan's two ways of seven vertices give two.
  EXPECT_EQ(std::count_if(map.segments.begin(), map.segments.end(),
                          [&](const ReadSegment& s) { return map.names[s.name] == kStoredNames.at("Åsögatan"); }),
            2);

  // Every junction still shared: each pair of streets that met meets at an
  // end of a segment of each (Renée Väg and Åsögatan by the snap).
  auto ends = [&](const std::string& name) {
    std::set<std::pair<int, int>> points;
    for (const ReadSegment& s : map.segments) {
      if (map.names[s.name] != kStoredNames.at(name)) continue;
      points.insert({s.x1, s.y1});
      points.insert({s.x2, s.y2});
    }
    return points;
  };
  const std::pair<const char*, const char*> meetings[] = {
      {"Essingeleden", ""},        {"Götgatan", ""},          {"Götgatan", "Åsögatan"},
      {"Götgatan", "Högbergsgatan"}, {"Åsögatan", "Renée Väg"}, {"Högbergsgatan", "Renée Väg"}};
  for (const auto& [a, b] : meetings) {
    std::set<std::pair<int, int>> common;
    const auto endsA = ends(a);
    const auto endsB = ends(b);
    std::set_intersection(endsA.begin(), endsA.end(), endsB.begin(), endsB.end(),
                          std::inserter(common, common.begin()));
    EXPECT_FALSE(common.empty()) << a << " and " << b << " no longer meet";
  }

  // The shape: Åsögatan (north) against Götgatan's chord (east), in map
  // units and on the ground, agree within 1 %.
  auto extremes = [&](const std::string& name) {
    std::pair<int, int> first{0, 0};
    std::pair<int, int> last{0, 0};
    bool any = false;
    for (const ReadSegment& s : map.segments) {
      if (map.names[s.name] != kStoredNames.at(name)) continue;
      if (!any) first = {s.x1, s.y1};
      last = {s.x2, s.y2};
      any = true;
    }
    return std::hypot(last.first - first.first, last.second - first.second);
  };
  const double mapRatio = extremes("Åsögatan") / extremes("Götgatan");
  const double groundRatio = std::hypot(Gotgatan(20)[0] - 800, Gotgatan(20)[1] - 600) /
                             std::hypot(Gotgatan(60)[0] - Gotgatan(0)[0], Gotgatan(60)[1] - Gotgatan(0)[1]);
  EXPECT_NEAR(mapRatio / groundRatio, 1.0, 0.01) << mapRatio << " against " << groundRatio;

  // Back to WGS84 with no option but the system: the files beside the map
  // place it. Every vertex lies within one map unit of a vertex of the
  // layer (a map unit is what the world file's scale says, in metres).
  const std::string world = dir_.Read("town.wld");
  const double scale = std::stod(world.substr(0, world.find('\n')));
  EXPECT_GT(scale, 0.5);  // 40 km of motorway in 65535 units
  EXPECT_LT(scale, 1.0);
  CommandResult exported = Streetmap({"export", "town.str", "--t-srs", "EPSG:4326", "-o", "back.geojson"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::vector<Metres> original;
  for (const Way& way : town) {
    if (way.polygon) continue;
    for (const auto& part : way.parts) original.insert(original.end(), part.begin(), part.end());
  }
  const nlohmann::json back = nlohmann::json::parse(dir_.Read("back.geojson"));
  ASSERT_EQ(back["features"].size(), map.segments.size());
  double worst = 0;
  for (const auto& feature : back["features"]) {
    for (const auto& vertex : feature["geometry"]["coordinates"]) {
      const Metres at = ToMetres({vertex[0].get<double>(), vertex[1].get<double>()});
      double nearest = 1e300;
      for (const Metres& o : original) nearest = std::min(nearest, std::hypot(at[0] - o[0], at[1] - o[1]));
      worst = std::max(worst, nearest);
    }
  }
  EXPECT_LE(worst, scale) << "a vertex came back " << worst << " m from where it was";
}

}  // namespace
}  // namespace street_test
