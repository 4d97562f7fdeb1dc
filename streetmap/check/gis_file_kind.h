#pragma once
// The GIS files that a user may hand a command that reads a street map,
// told by their first bytes, so that the command names them in one error
// instead of reading them as street text. Pure: bytes and a name in, a
// phrase out.

#include <string_view>

namespace streetmap {

// What the file is, with its article ("a GeoJSON file"), or nullptr for a
// file that none of these signatures fits:
// - a GeoPackage: the SQLite header "SQLite format 3" and a zero byte, with
//   the application id GPKG, GP10 or GP11 at offset 68 or the name ending
//   in .gpkg; any other SQLite file is "an SQLite database";
// - a FlatGeobuf file: the bytes "fgb", 3;
// - a Shapefile (.shp or .shx): the big-endian file code 9994 (00 00 27 0A)
//   at offset 0 and the little-endian version 1000 at offset 28;
// - a GeoJSON file: after a UTF-8 byte-order mark, whitespace and record
//   separators, a '{' with "type" among the first 4096 bytes, or a '{' in
//   a file named .geojson or .json;
// - a CSV file: a first line that does not begin with a number, as a street
//   text line does, and holds comma-separated fields, one of them named
//   WKT, geometry, geom, the_geom or wkb_geometry (any case, quoted or not)
//   or the file named .csv.
// The street file header is not among them: the caller looks for it first.
const char* GisFileKind(std::string_view bytes, std::string_view fileName);

}  // namespace streetmap
