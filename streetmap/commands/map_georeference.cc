/*
 * Looks beside a map for its projection file and its world file and reads those that exist into
 * one MapGeoreference. The two are independent, and a missing one is no error; one that exists but
 * cannot be used prints its reason and fails the call.
 */
#include "streetmap/commands/map_georeference.h"

#include <filesystem>
#include <system_error>

#include "streetmap/commands/command_support.h"
#include "streetmap/gis/georeference.h"

namespace streetmap {

bool ReadMapGeoreference(const std::string& mapPath, MapGeoreference& georeference) {
  georeference = MapGeoreference{};
  if (mapPath == "-" || mapPath.empty()) return true;
  const CompanionNames names = CompanionsOf(mapPath);
  // Both paths are set whether or not the files exist; only wkt and transform tell what was read.
  georeference.prjPath = names.prj;
  georeference.wldPath = names.wld;
  std::error_code ignored;
  // A .prj beside a Shapefile of the same name is the Shapefile's.
  const std::string shapefile = names.prj.substr(0, names.prj.size() - 4) + ".shp";
  if (std::filesystem::exists(names.prj, ignored) && !std::filesystem::exists(shapefile, ignored)) {
    std::string text;
    if (!ReadInput(names.prj, text)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) {
      PrintError(names.prj + ": empty, where the map's coordinate system (WKT) belongs");
      return false;
    }
    georeference.wkt = text;
  }
  // A failure here can leave wkt already set, so the result counts only after true.
  if (std::filesystem::exists(names.wld, ignored)) {
    std::string text;
    if (!ReadInput(names.wld, text)) return false;
    GeoTransform transform;
    std::string error;
    if (!ParseWorldFile(text, transform, error) || !CheckGeoTransform(transform, error)) {
      PrintError(names.wld + ": " + error);
      return false;
    }
    georeference.transform = transform;
  }
  return true;
}

}  // namespace streetmap
