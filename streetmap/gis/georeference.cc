/*
 * Chooses a metric coordinate system for a layer in degrees, tests whether a layer without a
 * system looks like degrees, and reads and writes the text that places a map on the earth.
 * ChooseLocalSystem tries the UTM zone of the extent's centre and falls back to a transverse
 * Mercator there. LooksLikeLonLat builds on ExtentOf, then scans the vertices for a fraction.
 * FormatWorldFile and ParseWorldFile are each other's inverse, and the WKT readers scan the text
 * for brackets and quotes without building a tree. The functions share no state and can be called
 * in any order.
 */
#include "streetmap/gis/georeference.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace streetmap {
namespace {

// The shortest text that reads back as the same double: plain decimals for
// numbers of everyday size, an exponent for the very large and very small.
std::string ExactNumber(double value) {
  char text[64];
  const double size = std::fabs(value);
  // Without the fixed format, to_chars picks the shorter form and 500000 would come out as 5e+05.
  // The bounds also keep the fixed text well inside the 64 characters.
  const bool plain = value == 0 || (size >= 1e-5 && size < 1e15);
  auto result = plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                      : std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A latitude or longitude for a name: two decimals and its hemisphere.
std::string Degrees(double value, char positive, char negative) {
  char text[32];
  // Rounds the magnitude half up, the sign being told by the letter: -59.329 gives 5932.9 + 0.5,
  // cut to 5933, so 59.33 and the negative letter.
  const double rounded = static_cast<double>(static_cast<long long>(std::fabs(value) * 100 + 0.5)) / 100;
  auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 2);
  return std::string(text, result.ptr) + (value < 0 ? negative : positive);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

LocalSystem ChooseLocalSystem(const Box& lonLat) {
  const Point centre = lonLat.Centre();
  LocalSystem system;
  // The longitudes run from -180, so that truncation is the floor.
  int zone = static_cast<int>((centre.x + 180.0) / 6.0) + 1;
  // Longitude 180 gives 360 / 6 + 1 = 61, which belongs to zone 60; 18.07 gives 33.01 cut to 33,
  // so zone 34.
  if (zone > 60) zone = 60;
  if (zone < 1) zone = 1;
  const double meridian = -183.0 + 6.0 * zone;
  // The whole extent must fit, not just its centre: zone 34 has its meridian at 21, so longitudes
  // from 16.5 to 25.5 pass.
  const bool fits = lonLat.xMin >= meridian - kUtmReach && lonLat.xMax <= meridian + kUtmReach &&
                    lonLat.yMin >= kUtmSouthLimit && lonLat.yMax <= kUtmNorthLimit;
  if (fits) {
    system.utmZone = zone;
    system.south = centre.y < 0;
    // The EPSG code takes the zone as two digits: zone 7 north is EPSG:32607.
    const std::string number = (zone < 10 ? "0" : "") + std::to_string(zone);
    system.definition = std::string("EPSG:") + (system.south ? "327" : "326") + number;
    system.name = "WGS 84 / UTM zone " + std::to_string(zone) + (system.south ? "S" : "N");
    return system;
  }
  system.definition = "+proj=tmerc +lat_0=" + ExactNumber(centre.y) + " +lon_0=" + ExactNumber(centre.x) +
                      " +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs";
  system.name = "transverse Mercator at " + Degrees(centre.y, 'N', 'S') + " " + Degrees(centre.x, 'E', 'W');
  return system;
}

Box ExtentOf(std::span<const SourceFeature> features) {
  Box extent;
  for (const SourceFeature& feature : features) {
    for (const std::vector<Point>& line : feature.lines) {
      for (const Point& point : line) extent.Add(point);
    }
  }
  return extent;
}

bool LooksLikeLonLat(std::span<const SourceFeature> features) {
  const Box extent = ExtentOf(features);
  if (extent.empty) return false;
  // Written as a negated conjunction so that a NaN bound fails it too. Passing it also keeps the
  // casts to long long below within range.
  if (!(extent.xMin >= -180.0 && extent.xMax <= 180.0 && extent.yMin >= -90.0 && extent.yMax <= 90.0)) {
    return false;
  }
  if (extent.Width() > kLonLatSpanLimit || extent.Height() > kLonLatSpanLimit) return false;
  for (const SourceFeature& feature : features) {
    for (const std::vector<Point>& line : feature.lines) {
      for (const Point& point : line) {
        // Within +-180, a value and its truncation differ only by a fraction.
        if (point.x != static_cast<double>(static_cast<long long>(point.x)) ||
            point.y != static_cast<double>(static_cast<long long>(point.y))) {
          return true;
        }
      }
    }
  }
  return false;
}

bool IsIdentity(const GeoTransform& transform) {
  return transform.x0 == 0 && transform.y0 == 0 && transform.scale == 1;
}

std::string FormatWorldFile(const GeoTransform& transform) {
  const std::string scale = ExactNumber(transform.scale);
  // The zeros are D and B, and the scale stands for both A and E: x0 1000, y0 2000, scale 2 gives
  // 2, 0, 0, 2, 1000, 2000.
  return scale + "\n0\n0\n" + scale + "\n" + ExactNumber(transform.x0) + "\n" + ExactNumber(transform.y0) + "\n";
}

bool ParseWorldFile(std::string_view text, GeoTransform& transform, std::string& error) {
  constexpr int kLines = 6;
  double values[kLines];
  int count = 0;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.empty()) {
      // One blank line after the sixth number is taken; a second one, or a blank line between
      // numbers, is refused.
      if (text.empty() && count == kLines) break;  // the end of the last line
      error = where + "no number";
      return false;
    }
    if (count == kLines) {
      error = where + "more than " + std::to_string(kLines) + " lines";
      return false;
    }
    // from_chars takes a minus sign but no plus.
    if (line.front() == '+') line.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(line.data(), line.data() + line.size(), value);
    // The number must fill the line, so "1.5 m" is refused; from_chars also reads "inf" and "nan",
    // which the finite test turns away.
    if (result.ec != std::errc() || result.ptr != line.data() + line.size() || !std::isfinite(value)) {
      error = where + "\"" + std::string(line.substr(0, 40)) + "\" is not a number";
      return false;
    }
    values[count++] = value;
  }
  if (count < kLines) {
    error = "line " + std::to_string(lineNumber + 1) + ": " + std::to_string(kLines) + " lines of numbers needed, " +
            std::to_string(count) + " found";
    return false;
  }
  // A D B E C F.
  if (values[1] != 0 || values[2] != 0) {
    error = "a rotation (lines 2 and 3 not 0): a map's placement has none";
    return false;
  }
  // Exact comparison is enough for our own files, since FormatWorldFile writes the same text on
  // both lines.
  if (values[0] != values[3]) {
    error = "two scales (line 1 " + ExactNumber(values[0]) + ", line 4 " + ExactNumber(values[3]) +
            "): a map's placement has one";
    return false;
  }
  // Set only here, so a failed parse leaves the caller's transform as it was.
  transform = GeoTransform{values[4], values[5], values[0]};
  return true;
}

CompanionNames CompanionsOf(const std::string& mapPath) {
  const std::size_t slash = mapPath.rfind('/');
  // In maps.d/town the name starts at 7 and the dot is at 4, so the path has no extension and
  // gives maps.d/town.prj.
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = mapPath.rfind('.');
  // A dot that starts the name (.town) is part of it, as is one in a directory's name.
  std::string base = dot == std::string::npos || dot <= nameStart ? mapPath : mapPath.substr(0, dot);
  return {base + ".prj", base + ".wld"};
}

namespace {

// The keyword that opens the element at `open` (the '[' or '('), read back.
std::string_view KeywordBefore(std::string_view wkt, std::size_t open) {
  // Stops at the first character that is no letter, digit or underscore, so a blank before the
  // bracket gives an empty keyword.
  std::size_t start = open;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(wkt[start - 1])) || wkt[start - 1] == '_')) --start;
  return wkt.substr(start, open - start);
}

// The number after the element's quoted name: UNIT["metre",1] gives 1.
double UnitFactor(std::string_view wkt, std::size_t open) {
  std::size_t at = wkt.find('"', open + 1);
  if (at == std::string_view::npos) return 0;
  at = wkt.find('"', at + 1);
  if (at == std::string_view::npos) return 0;
  ++at;
  while (at < wkt.size() && (wkt[at] == ',' || wkt[at] == ' ')) ++at;
  double value = 0;
  auto result = std::from_chars(wkt.data() + at, wkt.data() + wkt.size(), value);
  // 0 means no usable factor; callers need no separate error. The parse ends by itself at the
  // comma or bracket after the number.
  return result.ec == std::errc() && value > 0 && std::isfinite(value) ? value : 0;
}

}  // namespace

double WktMetresPerUnit(std::string_view wkt) {
  std::size_t first = wkt.find_first_of("[(");
  if (first == std::string_view::npos) return 0;
  const std::string_view top = KeywordBefore(wkt, first);
  if (top != "PROJCS" && top != "PROJCRS" && top != "PROJECTEDCRS") return 0;
  // Only the system's own elements and its axes: depth 1, or 2 inside an AXIS.
  int depth = 0;
  bool inAxis = false;
  bool quoted = false;
  for (std::size_t i = 0; i < wkt.size(); ++i) {
    const char c = wkt[i];
    // A doubled quote flips the flag twice and so leaves it right. Brackets within names, as in
    // "NAD83(2011)", must not change the depth.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[' || c == '(') {
      ++depth;
      const std::string_view keyword = KeywordBefore(wkt, i);
      if (depth == 2) inAxis = keyword == "AXIS";
      const bool unit = keyword == "UNIT" || keyword == "LENGTHUNIT";
      // In PROJCS["a",GEOGCS["b",UNIT["degree",0.0174]],UNIT["metre",1]] the degree sits at depth
      // 3 outside an AXIS and is passed over; the metre at depth 2 gives 1.
      if (unit && (depth == 2 || (depth == 3 && inAxis))) return UnitFactor(wkt, i);
    } else if (c == ']' || c == ')') {
      if (depth == 2) inAxis = false;
      --depth;
    }
  }
  return 0;
}

std::string WktName(std::string_view wkt) {
  const std::size_t open = wkt.find('[');
  if (open == std::string_view::npos) return "";
  std::size_t at = open + 1;
  while (at < wkt.size() && (wkt[at] == ' ' || wkt[at] == '\n' || wkt[at] == '\r' || wkt[at] == '\t')) ++at;
  if (at >= wkt.size() || wkt[at] != '"') return "";
  std::string name;
  // A quote inside the name is written twice.
  for (++at; at < wkt.size(); ++at) {
    if (wkt[at] == '"') {
      if (at + 1 < wkt.size() && wkt[at + 1] == '"') {
        name += '"';
        ++at;
        continue;
      }
      return name;
    }
    name += wkt[at];
  }
  // The text ended before the closing quote, so the partial name is dropped.
  return "";
}

}  // namespace streetmap
