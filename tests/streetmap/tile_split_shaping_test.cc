// import --split with --snap and --simplify: a layer in longitude and
// latitude of curved roads drawn as pieces whose ends nearly meet, some of
// them at a tile edge. The tiles still join exactly at their seams, and
// no end leaves its tile.
#include <nlohmann/json.hpp>

#include <cmath>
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

}  // namespace
}  // namespace street_test
