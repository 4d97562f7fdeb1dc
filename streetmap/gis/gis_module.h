#pragma once
// GDAL is large (a hundred shared libraries, 30 MB and 20 ms at each
// start), so it is loaded only by the subcommands that need it: ogr_layer
// is built as a module of its own, streetmap-gis.so, which export and
// import open at run time. This is the table of functions it hands over.

#include <string>
#include <vector>

#include "streetmap/gis/ogr_layer.h"

namespace streetmap {

inline constexpr int kGisModuleVersion = 3;
inline constexpr char kGisModuleEntry[] = "StreetmapGisModule";

struct GisModule {
  int version;
  bool (*findOutputDriver)(const std::string& outputPath, const std::string& requested,
                           std::string& driverName, std::string& error);
  bool (*writeLineLayer)(const LayerExport& request, const std::vector<FeatureRecord>& records,
                         std::vector<WrittenFile>& files, std::string& error);
  OutputDriverTraits (*describeOutputDriver)(const std::string& driverName);
  bool (*readLineLayer)(const LayerImport& request, LineLayer& layer, std::string& error);
};

// The module beside the program (../libexec/streetmap/streetmap-gis.so from
// its directory), opened once; null with the reason when it cannot be.
const GisModule* LoadGisModule(std::string& error);

}  // namespace streetmap
