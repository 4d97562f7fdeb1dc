/*
 * Converts a TileIndex to GeoJSON text and back, in memory. The writer puts all that the reader
 * needs of a tile into the feature's properties; the polygon and the "crs" member are for other
 * GeoJSON programs and are not read back. Reading checks each value before the tile is added and
 * stops at the first fault, so the index may then hold the tiles before it and is complete only
 * when the result is true.
 */
#include "streetmap/tiles/tile_index.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace streetmap {

namespace {

using Json = nlohmann::ordered_json;

// The EPSG code of the system itself, as its WKT names it at the outer
// level: AUTHORITY["EPSG","32633"] (WKT 1) or ID["EPSG",32633] (WKT 2);
// 0 when it names none.
int WktEpsgCode(std::string_view wkt) {
  // Only commas directly inside the outermost bracket are looked at. In
  // PROJCS["A",GEOGCS["B",AUTHORITY["EPSG","4326"]],AUTHORITY["EPSG","32633"]] the code 4326
  // follows a comma at depth 2 and is passed over, so 32633 is returned.
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < wkt.size(); ++i) {
    const char c = wkt[i];
    // Brackets and commas within a quoted name must not count. A doubled quote inside a name flips
    // the flag twice and leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[' || c == '(') ++depth;
    if (c == ']' || c == ')') --depth;
    if (depth != 1 || c != ',') continue;
    std::string_view rest = wkt.substr(i + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    for (std::string_view key : {"AUTHORITY[", "ID["}) {
      if (!rest.starts_with(key)) continue;
      rest.remove_prefix(key.size());
      // The first outer authority decides: when it is not EPSG, the search ends with 0.
      if (!rest.starts_with("\"EPSG\"")) return 0;
      rest.remove_prefix(6);
      while (!rest.empty() && (rest.front() == ',' || rest.front() == ' ' || rest.front() == '"')) {
        rest.remove_prefix(1);
      }
      int code = 0;
      // The code stops growing once it reaches a million, so it stays below ten million and cannot
      // overflow an int.
      while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9' && code < 1000000) {
        code = code * 10 + (rest.front() - '0');
        rest.remove_prefix(1);
      }
      return code;
    }
  }
  return 0;
}

// A name that stays in the directory: no separator, not "." or "..".
bool IsPlainName(const std::string& name) {
  // The name is later joined to the directory's path and opened. A zero byte is refused because
  // system calls would take the name as ending there.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Integers are accepted as well as fractions. `value` may already be changed when a number that is
// not finite makes this false.
bool ReadNumber(const Json& properties, const char* key, double& value) {
  const auto found = properties.find(key);
  if (found == properties.end() || !found->is_number()) return false;
  value = found->get<double>();
  return std::isfinite(value);
}

// A number written as 3.0 is a fraction to the parser and is refused. The upper bound keeps the
// cast to int exact, and an unsigned number too large for long long turns negative and fails the
// lower one.
bool ReadCount(const Json& properties, const char* key, int& value) {
  const auto found = properties.find(key);
  if (found == properties.end() || !found->is_number_integer()) return false;
  const long long count = found->get<long long>();
  if (count < 0 || count > 1 << 30) return false;
  value = static_cast<int>(count);
  return true;
}

}  // namespace

std::string WriteTileIndex(const TileIndex& index) {
  // The ordered JSON type keeps members in the order they are added, so "type" comes first in the
  // text.
  Json json;
  json["type"] = "FeatureCollection";
  json["name"] = index.title;
  if (const int code = WktEpsgCode(index.coordinateSystem); code != 0) {
    json["crs"] = {{"type", "name"},
                   {"properties", {{"name", "urn:ogc:def:crs:EPSG::" + std::to_string(code)}}}};
  }
  if (!index.coordinateSystem.empty()) json["coordinate_system"] = index.coordinateSystem;
  Json features = Json::array();
  for (const TileEntry& tile : index.tiles) {
    const Box& e = tile.extent;
    Json feature;
    feature["type"] = "Feature";
    feature["properties"] = {
        {"file", tile.file},         {"segments", tile.segments},   {"names", tile.names},
        {"x_min", e.xMin},           {"y_min", e.yMin},             {"x_max", e.xMax},
        {"y_max", e.yMax},           {"x0", tile.transform.x0},     {"y0", tile.transform.y0},
        {"scale", tile.transform.scale},
    };
    // The ring runs counterclockwise from the lower left corner and repeats it at the end, as
    // GeoJSON asks of a closed ring: an extent from (0, 0) to (10, 5) gives (0, 0), (10, 0), (10,
    // 5), (0, 5), (0, 0).
    feature["geometry"] = {
        {"type", "Polygon"},
        {"coordinates",
         Json::array({Json::array({Json::array({e.xMin, e.yMin}), Json::array({e.xMax, e.yMin}),
                                   Json::array({e.xMax, e.yMax}), Json::array({e.xMin, e.yMax}),
                                   Json::array({e.xMin, e.yMin})})})},
    };
    features.push_back(std::move(feature));
  }
  json["features"] = std::move(features);
  // The library throws here on a string that is not valid UTF-8, so the title, the system's text
  // and the file names must be UTF-8.
  return json.dump(1) + "\n";
}

bool ReadTileIndex(std::string_view text, TileIndex& index, std::string& error) {
  index = TileIndex{};
  // With exceptions turned off, a syntax error gives a discarded value, which has to be tested
  // before anything else.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    error = "not JSON";
    return false;
  }
  // The object test comes first because value() throws on other types. A missing "type" becomes
  // null and fails the comparison.
  if (!json.is_object() || json.value("type", Json()) != "FeatureCollection") {
    error = "not a GeoJSON FeatureCollection";
    return false;
  }
  // Title and system are optional: when absent or not a string they stay empty, and reading goes
  // on.
  if (const auto name = json.find("name"); name != json.end() && name->is_string()) {
    index.title = name->get<std::string>();
  }
  if (const auto system = json.find("coordinate_system"); system != json.end() && system->is_string()) {
    index.coordinateSystem = system->get<std::string>();
  }
  const auto features = json.find("features");
  if (features == json.end() || !features->is_array()) {
    error = "the collection has no features";
    return false;
  }
  std::set<std::string> files;
  for (std::size_t i = 0; i < features->size(); ++i) {
    const Json& feature = (*features)[i];
    const std::string where = "tile " + std::to_string(i + 1);
    if (!feature.is_object() || !feature.contains("properties") || !feature["properties"].is_object()) {
      error = where + ": no properties";
      return false;
    }
    const Json& properties = feature["properties"];
    TileEntry tile;
    const auto file = properties.find("file");
    if (file == properties.end() || !file->is_string()) {
      error = where + ": no file";
      return false;
    }
    tile.file = file->get<std::string>();
    if (!IsPlainName(tile.file)) {
      error = where + ": file \"" + tile.file + "\" is not a plain name in the directory";
      return false;
    }
    if (!files.insert(tile.file).second) {
      error = where + ": file \"" + tile.file + "\" is another tile's";
      return false;
    }
    Box& e = tile.extent;
    // An extent of no width or height passes; only a reversed one is refused, with the same
    // message as a missing one.
    if (!ReadNumber(properties, "x_min", e.xMin) || !ReadNumber(properties, "y_min", e.yMin) ||
        !ReadNumber(properties, "x_max", e.xMax) || !ReadNumber(properties, "y_max", e.yMax) ||
        e.xMin > e.xMax || e.yMin > e.yMax) {
      error = where + ": no finite extent (x_min, y_min, x_max, y_max)";
      return false;
    }
    // The bounds were filled in directly, so the flag is cleared by hand. The seam search finds
    // nothing touching a box that is marked empty.
    e.empty = false;
    // A negative scale is allowed, which is why tolerances are taken from its absolute value. Zero
    // would put every point of the map in one place.
    if (!ReadNumber(properties, "x0", tile.transform.x0) || !ReadNumber(properties, "y0", tile.transform.y0) ||
        !ReadNumber(properties, "scale", tile.transform.scale) || tile.transform.scale == 0) {
      error = where + ": no finite transform (x0, y0, scale)";
      return false;
    }
    if (!ReadCount(properties, "segments", tile.segments) || !ReadCount(properties, "names", tile.names)) {
      error = where + ": no counts (segments, names)";
      return false;
    }
    index.tiles.push_back(std::move(tile));
  }
  return true;
}

}  // namespace streetmap
