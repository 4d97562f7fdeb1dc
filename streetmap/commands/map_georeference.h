#pragma once
// The georeference that import leaves beside a map (georeference.h): read
// by export, info and draw. A map without the files is read as before.

#include <optional>
#include <string>

#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

struct MapGeoreference {
  std::string prjPath;                   // town.prj, read or not
  std::string wldPath;                   // town.wld
  std::optional<std::string> wkt;        // the system, when town.prj is there
  std::optional<GeoTransform> transform; // the placement, when town.wld is there
};

// Reads the files beside `mapPath` that are there (none beside standard
// input; no .prj where a Shapefile of its name has it). False after printing the reason when one cannot be read, is
// empty, or is not a world file of a transform that CheckGeoTransform
// passes.
bool ReadMapGeoreference(const std::string& mapPath, MapGeoreference& georeference);

}  // namespace streetmap
