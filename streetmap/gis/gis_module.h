#pragma once
// GDAL is large (a hundred shared libraries, 30 MB and 20 ms at each
// start), so it is loaded only by the subcommands that need it: ogr_layer
// is built as a module of its own, streetmap-gis.so, which export and
// import open at run time. This is the table of functions it hands over.

#include <string>
#include <vector>

#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/module.h"

namespace streetmap {

struct GisModule {
  // Lazy binding: GDAL and its hundred libraries have far more symbols
  // than an import or export calls; binding them all first doubles the run.
  static constexpr ModuleSpec kModule{"streetmap-gis.so", "StreetmapGisModule", 8, ModuleBinding::lazy,
                                      "GIS"};
  int version;
  bool (*findOutputDriver)(const std::string& outputPath, const std::string& requested,
                           std::string& driverName, std::string& error);
  bool (*writeLineLayer)(const LayerExport& request, const std::vector<FeatureRecord>& records,
                         std::vector<WrittenFile>& files, std::string& error);
  OutputDriverTraits (*describeOutputDriver)(const std::string& driverName);
  bool (*readLineLayer)(const LayerImport& request, LineLayer& layer, std::string& error);
};

// The module beside the program, opened once; null with the reason when it
// cannot be.
inline const GisModule* LoadGisModule(std::string& error) { return LoadModule<GisModule>(error); }

}  // namespace streetmap
