// A layer in longitude and latitude of curved roads drawn as pieces whose
// ends nearly meet, split into tiles: with --snap and --simplify, some
// ends at a tile edge, the tiles still join exactly at their seams and no
// end leaves its tile; exported to a Shapefile, a road that crosses the
// seams again and again has lists longer than a dBase field.
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

constexpr double kLon0 = 18.00;
constexpr double kLat0 = 59.30;
constexpr double kMetresPerDegree = 111320.0;

struct Line {
  std::string name;
  std::string highway;
  std::vector<std::array<double, 2>> points;  // longitude, latitude
};

std::array<double, 2> LonLat(double east, double north) {
  return {kLon0 + east / (kMetresPerDegree * std::cos(kLat0 * M_PI / 180)), kLat0 + north / kMetresPerDegree};
}

// 50 east-west streets 60 m apart, each four pieces of 50 segments of 12 m
// bowing 4 m, a gap of 30 cm between pieces; 50 north-south ones 48 m
// apart, each three pieces of 50 segments of 20 m, gaps of 25 cm. Every
// gap is one end to snap: 150 + 100.
std::vector<Line> Curves() {
  const char* stems[] = {"Östra Långgatan", "Västra Ågatan", "Södra Järnvägsgatan", "Kvarnbäcksvägen"};
  std::vector<Line> lines;
  for (int row = 0; row < 50; ++row) {
    const double north = 60.0 * row + 5;
    double east = 3;
    for (int piece = 0; piece < 4; ++piece) {
      Line line{std::string(stems[row % 4]) + " " + std::to_string(row), "residential", {}};
      for (int v = 0; v <= 50; ++v) {
        const double x = east + 12.0 * v;
        line.points.push_back(LonLat(x, north + 4 * std::sin(x / 90)));
      }
      lines.push_back(line);
      east += 600 + 0.3;
    }
  }
  for (int column = 0; column < 50; ++column) {
    const double east = 48.0 * column + 7;
    double north = 2;
    for (int piece = 0; piece < 3; ++piece) {
      Line line{"Björkängsvägen " + std::to_string(column), "tertiary", {}};
      for (int v = 0; v <= 50; ++v) {
        const double y = north + 20.0 * v;
        line.points.push_back(LonLat(east + 3 * std::sin(y / 70), y));
      }
      lines.push_back(line);
      north += 1000 + 0.25;
    }
  }
  return lines;
}

std::string LayerJson(const std::vector<Line>& lines) {
  nlohmann::json features = nlohmann::json::array();
  for (const Line& line : lines) {
    nlohmann::json coordinates = nlohmann::json::array();
    for (const auto& p : line.points) coordinates.push_back({p[0], p[1]});
    features.push_back({{"type", "Feature"},
                        {"properties", {{"name", line.name}, {"highway", line.highway}}},
                        {"geometry", {{"type", "LineString"}, {"coordinates", coordinates}}}});
  }
  return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class TileSplitShaping : public StreetmapTest {
 protected:
  // Points of the index's system back in longitude and latitude, by GDAL.
  std::vector<std::array<double, 2>> ToLonLat(const std::vector<std::array<double, 2>>& points) {
    CommandOptions options;
    std::ostringstream input;
    input.precision(17);
    for (const auto& p : points) input << p[0] << " " << p[1] << "\n";
    options.input = input.str();
    const CommandResult result = RunCommand(
        "/usr/bin/gdaltransform", {"-s_srs", "first/index.prj", "-t_srs", "OGC:CRS84", "-output_xy"}, dir_.path(),
        options);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::array<double, 2>> lonLat;
    std::istringstream output(result.out);
    double lon, lat;
    while (output >> lon >> lat) lonLat.push_back({lon, lat});
    EXPECT_EQ(lonLat.size(), points.size());
    return lonLat;
  }
};

// The layer split once finds the centre seam (the first cut, x = E and
// y = N); then four lines are laid at it, ahead of the rest in the layer:
// a street in two pieces whose 30 cm gap straddles x = E, and LILLA BOMMEN
// ending 20 cm short of where KUNGSPORTSAVENYN crosses x = E. A snap of
// 40 map units (47 cm at the tiles' 1.18 cm) closes every gap of the
// layer, and Lilla Bommen's end moves onto the avenue's cut point, never
// the cut point onto it; the gap at the edge has an end in each tile and
// stays open.
TEST_F(TileSplitShaping, SnappedAndSimplifiedTilesStillJoinAtTheSeams) {
  const std::vector<Line> curves = Curves();
  dir_.Write("curves.geojson", LayerJson(curves));
  ASSERT_EQ(Streetmap({"import", "curves.geojson", "--class-map", "osm", "--split", "first"}).status, 0);
  const nlohmann::json first = nlohmann::json::parse(dir_.Read("first/index.geojson"))["features"];
  ASSERT_EQ(first.size(), 16u);
  ASSERT_EQ(first[0]["properties"]["file"], "q00.str");
  const double seamX = first[0]["properties"]["x_max"], seamY = first[0]["properties"]["y_max"];

  const double gapY = seamY - 270, crossY = seamY + 330;
  std::vector<std::array<double, 2>> west, east, avenue, bommen;
  for (int v = 0; v <= 40; ++v) west.push_back({seamX - 0.15 - 8.0 * (40 - v), gapY + 2 * std::sin(v / 7.0)});
  west.back() = {seamX - 0.15, gapY};
  for (int v = 0; v <= 40; ++v) east.push_back({seamX + 0.15 + 8.0 * v, gapY + 2 * std::sin(v / 9.0)});
  east.front() = {seamX + 0.15, gapY};
  for (int v = 0; v <= 40; ++v) avenue.push_back({seamX - 160 + 8.0 * v, crossY});
  for (int v = 0; v <= 30; ++v) {
    bommen.push_back({seamX - 0.2 - 6.0 * (30 - v), crossY + 0.1 + 40 * std::sin((30 - v) / 40.0)});
  }
  bommen.back() = {seamX - 0.2, crossY + 0.1};
  std::vector<Line> layer = {{"Lilla Bommen", "residential", ToLonLat(bommen)},
                             {"Kungsportsavenyn", "residential", ToLonLat(avenue)},
                             {"Götgatan", "residential", ToLonLat(west)},
                             {"Götgatan", "residential", ToLonLat(east)}};
  layer.insert(layer.end(), curves.begin(), curves.end());
  dir_.Write("city.geojson", LayerJson(layer));

  const CommandResult split = Streetmap(
      {"import", "city.geojson", "--class-map", "osm", "--split", "city", "--snap", "40", "--simplify", "4"});
  ASSERT_EQ(split.status, 0) << split.err;
  // 250 gaps and Lilla Bommen's end.
  EXPECT_NE(split.err.find("snapped 251 end points within 40 map units of their tiles"), std::string::npos)
      << split.err;
  // The same tiles as without the four lines: the seam is where it was.
  const nlohmann::json index = nlohmann::json::parse(dir_.Read("city/index.geojson"))["features"];
  ASSERT_EQ(index.size(), 16u);
  EXPECT_EQ(index[0]["properties"]["x_max"], seamX);

  const CommandResult check = Streetmap({"check", "city"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err.find("lies on the edge"), std::string::npos) << check.err;
  EXPECT_EQ(check.err.find("outside the tile's extent"), std::string::npos) << check.err;
  // The ends that meet nothing: the 100 streets' two, both of the gap at
  // the edge with their streets' far ends, the avenue's two and Lilla
  // Bommen's first.
  EXPECT_EQ(Occurrences(check.err, "meets no other segment"), 207u) << check.err;
  EXPECT_NE(check.err.find("0 errors, 207 warnings in city (16 tiles)"), std::string::npos) << check.err;
}

// Götaleden meanders 15 m either side of the y seam, 1200 m along it
// across the x seam: a piece in the tile north or south of the seam every
// 31 m, some 38 pieces, each an entry such as "q21.str:1491-1506" of 17
// characters, more than 254 in all; its four tiles' list is short. The Shapefile's lists are cut
// after a whole entry and marked, the warning names the road, and the
// GeoPackage's lists are whole.
TEST_F(TileSplitShaping, AShapefileOfTheTilesTellsTheListsItCuts) {
  const std::vector<Line> curves = Curves();
  dir_.Write("curves.geojson", LayerJson(curves));
  ASSERT_EQ(Streetmap({"import", "curves.geojson", "--class-map", "osm", "--split", "first"}).status, 0);
  const nlohmann::json first = nlohmann::json::parse(dir_.Read("first/index.geojson"))["features"];
  ASSERT_EQ(first.size(), 16u);
  const double seamX = first[3]["properties"]["x_max"], seamY = first[3]["properties"]["y_max"];
  std::vector<std::array<double, 2>> meander;
  for (int v = 0; v <= 600; ++v) meander.push_back({seamX - 600 + 2.0 * v, seamY + 15 * std::sin((v + 0.5) / 5.0)});
  std::vector<Line> layer = curves;
  layer.push_back({"Götaleden", "primary", ToLonLat(meander)});
  dir_.Write("city.geojson", LayerJson(layer));
  ASSERT_EQ(Streetmap({"import", "city.geojson", "--class-map", "osm", "--split", "city"}).status, 0);

  const CommandResult whole = Streetmap({"export", "city", "-o", "city.gpkg"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err.find("warning"), std::string::npos) << whole.err;
  const CommandResult shapefile = Streetmap({"export", "city", "-o", "city.shp"});
  ASSERT_EQ(shapefile.status, 0) << shapefile.err;

  auto roadsOf = [&](const std::string& file, const std::string& layerName) {
    std::filesystem::remove(dir_ / "read.geojson");
    const CommandResult copy =
        RunCommand("/usr/bin/ogr2ogr", {"-f", "GeoJSON", "read.geojson", file, layerName}, dir_.path());
    EXPECT_EQ(copy.status, 0) << copy.err;
    return nlohmann::json::parse(dir_.Read("read.geojson"))["features"];
  };
  const nlohmann::json full = roadsOf("city.gpkg", "streets"), cut = roadsOf("city.shp", "city");
  ASSERT_EQ(full.size(), cut.size());
  int cutRoads = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    for (const char* field : {"tile", "segments"}) {
      const std::string whole = full[i]["properties"][field], kept = cut[i]["properties"][field];
      if (whole.size() <= 254) {
        EXPECT_EQ(kept, whole) << field;
        continue;
      }
      EXPECT_EQ(full[i]["properties"]["name"], "Götaleden");
      ASSERT_GE(kept.size(), 4u);
      EXPECT_LE(kept.size(), 254u) << kept;
      EXPECT_GT(kept.size(), 254u - 20) << kept;  // no entry is 20 characters long
      EXPECT_EQ(kept.substr(kept.size() - 4), ",...") << kept;
      // The entries before the mark are the whole list's first ones.
      EXPECT_EQ(whole.substr(0, kept.size() - 3), kept.substr(0, kept.size() - 3)) << kept;
      ++cutRoads;
      EXPECT_NE(shapefile.err.find("streetmap: warning: ESRI Shapefile keeps 254 characters of a text: the tile or "
                                   "segments list of 1 road is cut after its last whole entry that fits, marked "
                                   "\",...\": "
                                   "Götaleden (FID " + std::to_string(i) + "); a GeoPackage keeps them whole\n"),
                std::string::npos)
          << shapefile.err;
    }
  }
  EXPECT_GE(cutRoads, 1);
}

}  // namespace
}  // namespace street_test
