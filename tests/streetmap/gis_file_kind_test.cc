// The GIS files told by their first bytes, each laid out by hand from its
// format's signature, and the street texts that look like none of them.
#include "streetmap/check/gis_file_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The SQLite header of 100 bytes, with `applicationId` at offset 68.
std::string Sqlite(const std::string& applicationId) {
  std::string bytes = std::string("SQLite format 3") + '\0';
  bytes.resize(68, '\0');
  bytes += applicationId;
  bytes.resize(100, '\0');
  return bytes;
}

// A Shapefile's main header: file code 9994 big-endian, the length in
// 16-bit words big-endian at 24, version 1000 and shape type 3 (lines)
// little-endian at 28 and 32.
std::string ShapefileHeader() {
  std::string bytes(100, '\0');
  bytes[2] = '\x27';
  bytes[3] = '\x0A';
  bytes[27] = '\x32';  // 50 words: the header alone
  bytes[28] = '\xE8';
  bytes[29] = '\x03';
  bytes[32] = '\x03';
  return bytes;
}

TEST(GisFileKind, EachFormatByItsSignature) {
  const struct {
    const char* what;
    std::string bytes;
    const char* name;
    const char* kind;  // nullptr: none
  } cases[] = {
      {"GeoPackage by its application id", Sqlite("GPKG"), "roads", "a GeoPackage"},
      {"GeoPackage 1.1", Sqlite("GP11"), "roads.db", "a GeoPackage"},
      {"SQLite named .gpkg", Sqlite(std::string(4, '\0')), "roads.GPKG", "a GeoPackage"},
      {"any other SQLite file", Sqlite(std::string(4, '\0')), "roads.db", "an SQLite database"},
      {"FlatGeobuf", std::string("fgb\x03" "fgb", 7) + '\0' + "rest", "roads", "a FlatGeobuf file"},
      {"Shapefile", ShapefileHeader(), "roads.shp", "a Shapefile"},
      {"Shapefile index", ShapefileHeader(), "roads.shx", "a Shapefile"},
      {"file code without the version", ShapefileHeader().substr(0, 28) + std::string(72, '\0'), "roads.shp",
       nullptr},
      {"GeoJSON", "{\"type\": \"FeatureCollection\", \"features\": []}", "roads", "a GeoJSON file"},
      {"GeoJSON after a byte-order mark and blank lines", "\xEF\xBB\xBF\r\n\n  {\"type\":\"Feature\"}", "x.txt",
       "a GeoJSON file"},
      {"a GeoJSON text sequence", "\x1E{\"type\":\"Feature\"}\n\x1E{\"type\":\"Feature\"}\n", "roads",
       "a GeoJSON file"},
      {"JSON without a type, named .geojson", "{\"features\": []}", "roads.geojson", "a GeoJSON file"},
      {"JSON without a type, named .txt", "{\"features\": []}", "roads.txt", nullptr},
      {"CSV with a WKT column", "WKT,name\n\"LINESTRING (0 0,1 1)\",A\n", "roads.txt", "a CSV file"},
      {"CSV with a quoted geometry column", "\"id\", \"Geometry\"\r\n1,POINT (0 0)\r\n", "roads", "a CSV file"},
      {"CSV named .csv", "name,class\nA ST,3\n", "roads.csv", "a CSV file"},
      {"a street text line with a comma", "0 0 10 0 3 A ST, WKT\n", "roads.csv", nullptr},
      {"a street text", "0 0 10 0 3 MAIN ST\n10 0 10 10 3 \"\n", "roads.geojson", nullptr},
      {"a text with a comma, not named .csv", "see, here\n", "notes.txt", nullptr},
      {"nothing", "", "roads.gpkg", nullptr},
  };
  for (const auto& c : cases) {
    const char* kind = streetmap::GisFileKind(c.bytes, c.name);
    EXPECT_STREQ(kind, c.kind) << c.what;
  }
}

}  // namespace
