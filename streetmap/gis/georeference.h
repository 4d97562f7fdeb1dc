#pragma once
// Where a map lies on the earth: the metric system chosen for a layer in
// longitude and latitude, the test for coordinates that look like degrees
// with no system said, and the two files that carry a map's georeference
// beside it. Pure: texts and numbers in, texts and numbers out.
//
// The files beside town.str (or town.txt) are those a GIS user knows from
// rasters and Shapefiles:
//   town.prj  the coordinate system as WKT, as a Shapefile's .prj holds it;
//   town.wld  a world file: six lines A D B E C F, so that map coordinate
//             (i, j) lies at x = A*i + B*j + C, y = D*i + E*j + F in that
//             system. A map's transform has no rotation (B = D = 0) and one
//             scale (A = E, positive: map y grows north, as the system's).

#include <span>
#include <string>
#include <string_view>

#include "streetmap/geometry.h"
#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

// UTM's zones are 6 degrees wide, from 80 degrees south to 84 north. An
// extent is put in the zone of its centre while every longitude lies within
// this many degrees of the zone's central meridian: the zone's own 3 and
// 1.5 beyond its edge, where lengths stay within 3 in 1000 of the truth at
// the equator and closer further from it.
inline constexpr double kUtmReach = 4.5;
inline constexpr double kUtmSouthLimit = -80.0;
inline constexpr double kUtmNorthLimit = 84.0;

// The metric system for a layer in longitude and latitude on WGS 84.
struct LocalSystem {
  std::string definition;  // "EPSG:32634", or a PROJ string of a transverse Mercator
  std::string name;        // "WGS 84 / UTM zone 34N", "transverse Mercator at 59.33N 18.07E"
  int utmZone = 0;         // 1 to 60; 0 for the transverse Mercator
  bool south = false;      // a southern UTM zone (EPSG:327NN)
};

// The UTM zone of the extent's centre (zone = floor((lon + 180) / 6) + 1,
// 180 itself in zone 60), or, where UTM does not suit (an extent wider than
// kUtmReach either side of the meridian, or past UTM's latitudes), a
// transverse Mercator centred on the extent, scale 1, in metres. The
// extent is in degrees, x longitude, y latitude, within +-180 and +-90.
LocalSystem ChooseLocalSystem(const Box& lonLat);

// A layer with no coordinate system is taken for longitude and latitude
// when every vertex lies within +-180 and +-90, the extent spans at most
// this many degrees either way (a town, a county: map units of a street
// file span hundreds), and some coordinate is not a whole number (a layer
// of whole numbers loses nothing to the map's rounding).
inline constexpr double kLonLatSpanLimit = 5.0;
bool LooksLikeLonLat(std::span<const SourceFeature> features);

// The extent of every vertex of the features; empty when they have none.
Box ExtentOf(std::span<const SourceFeature> features);

// The identity transform (0, 0, 1) needs no world file.
bool IsIdentity(const GeoTransform& transform);

// The six lines of the world file, each number with every digit needed to
// read back the same double, each line ended by LF.
std::string FormatWorldFile(const GeoTransform& transform);
// Six numbers, one a line (blanks about them and CR LF line ends taken);
// false with the reason ("line 2: ...") for anything else, for a rotation
// (B or D not 0) or for two scales (A not E). The caller checks the result
// with CheckGeoTransform.
bool ParseWorldFile(std::string_view text, GeoTransform& transform, std::string& error);

// The names of the files beside a map: town.str and town.txt give town.prj
// and town.wld, a name without an extension gets them added (town gives
// town.prj). A dot in a directory's name is not an extension.
struct CompanionNames {
  std::string prj;
  std::string wld;
};
CompanionNames CompanionsOf(const std::string& mapPath);

// The system's name as its WKT gives it (the first quoted text: PROJCS["WGS
// 84 / UTM zone 34N", ...), or empty when it has none.
std::string WktName(std::string_view wkt);

// Metres per unit of a projected system's coordinates, from its WKT: the
// UNIT (WKT 1) or LENGTHUNIT (WKT 2) of the system itself or of its axes,
// not of the geographic system inside it. 0 for any other system, or when
// the WKT says no length.
double WktMetresPerUnit(std::string_view wkt);

}  // namespace streetmap
