/*
 * Tries one signature after another on the file's bytes, and the first that fits names the file.
 * The binary formats come first, as fixed bytes decide them; the JSON and CSV tests must look into
 * the text and let the file's extension settle cases the content leaves open. The phrases are
 * string literals, so a caller has nothing to free.
 */
#include "streetmap/check/gis_file_kind.h"

#include <cstddef>
#include <cstdint>

#include "common/text_utils.h"

namespace streetmap {
namespace {

// Bounds the search, so a huge file that merely begins with a brace is not scanned to its end.
constexpr std::size_t kJsonLookAhead = 4096;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The name's extension after its last dot, in the last path component.
std::string_view Extension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  // A dot with a slash after it belongs to a directory: "maps.v2/streets" has no extension.
  if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos) return {};
  return fileName.substr(dot + 1);
}

// Where char is signed, a byte such as 0xE8 would be negative and never equal the constant; the
// cast prevents that.
uint8_t ByteAt(std::string_view bytes, std::size_t i) { return static_cast<uint8_t>(bytes[i]); }

bool IsGeoPackageId(std::string_view bytes) {
  // The id takes bytes 68 to 71; substr would throw on a text shorter than 68.
  if (bytes.size() < 72) return false;
  const std::string_view id = bytes.substr(68, 4);
  return id == "GPKG" || id == "GP10" || id == "GP11";
}

bool IsShapefile(std::string_view bytes) {
  return bytes.size() >= 32 && ByteAt(bytes, 0) == 0x00 && ByteAt(bytes, 1) == 0x00 && ByteAt(bytes, 2) == 0x27 &&
         ByteAt(bytes, 3) == 0x0A && ByteAt(bytes, 28) == 0xE8 && ByteAt(bytes, 29) == 0x03 &&
         ByteAt(bytes, 30) == 0x00 && ByteAt(bytes, 31) == 0x00;
}

bool IsGeoJson(std::string_view bytes, std::string_view extension) {
  std::size_t at = bytes.starts_with(street::kUtf8ByteOrderMark) ? street::kUtf8ByteOrderMark.size() : 0;
  while (at < bytes.size() && (street::IsWhitespace(bytes[at]) || bytes[at] == '\x1e')) ++at;
  if (at >= bytes.size() || bytes[at] != '{') return false;
  // The extension is enough here, so a file whose "type" comes late is still recognised.
  if (EqualNoCase(extension, "geojson") || EqualNoCase(extension, "json")) return true;
  return bytes.substr(at, kJsonLookAhead).find("\"type\"") != std::string_view::npos;
}

bool IsGeometryColumn(std::string_view field) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  // The size test keeps a field that is one single quote mark from counting as both its opening
  // and closing quote.
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
  for (std::string_view name : {"wkt", "geometry", "geom", "the_geom", "wkb_geometry"}) {
    if (EqualNoCase(field, name)) return true;
  }
  return false;
}

bool IsCsv(std::string_view bytes, std::string_view extension) {
  // Without a line feed, find gives npos and the whole text is taken as the first line.
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (line.starts_with(street::kUtf8ByteOrderMark)) line.remove_prefix(street::kUtf8ByteOrderMark.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A street text line begins with a number, a header line with a name.
  std::size_t at = 0;
  while (at < line.size() && street::IsWhitespace(line[at])) ++at;
  if (at == line.size() || line[at] == '-' || (line[at] >= '0' && line[at] <= '9')) return false;
  if (line.find(',') == std::string_view::npos) return false;
  // The bound includes line.size() so that an empty field after a final comma is looked at too:
  // for "a," the starts are 0 and 2, then 3 ends the loop.
  for (std::size_t start = 0; start <= line.size();) {
    std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) comma = line.size();
    if (IsGeometryColumn(line.substr(start, comma - start))) return true;
    start = comma + 1;
  }
  return EqualNoCase(extension, "csv");
}

}  // namespace

const char* GisFileKind(std::string_view bytes, std::string_view fileName) {
  const std::string_view extension = Extension(fileName);
  // The length is given because the signature ends in a zero byte, which a plain literal would
  // lose.
  if (bytes.starts_with(std::string_view("SQLite format 3\0", 16))) {
    return IsGeoPackageId(bytes) || EqualNoCase(extension, "gpkg") ? "a GeoPackage" : "an SQLite database";
  }
  if (bytes.starts_with("fgb\x03")) return "a FlatGeobuf file";
  if (IsShapefile(bytes)) return "a Shapefile";
  if (IsGeoJson(bytes, extension)) return "a GeoJSON file";
  if (IsCsv(bytes, extension)) return "a CSV file";
  return nullptr;
}

}  // namespace streetmap
