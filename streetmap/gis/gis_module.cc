#include "streetmap/gis/gis_module.h"

#include <dlfcn.h>

#include <string>

#include "streetmap/io/program_module.h"

namespace streetmap {

const GisModule* LoadGisModule(std::string& error) {
  static const GisModule* module = nullptr;
  static std::string failure;
  if (module != nullptr) return module;
  if (failure.empty()) {
    // Lazy binding: GDAL and its hundred libraries have far more symbols
    // than an import or export calls; binding them all first doubles the run.
    using Entry = const GisModule* (*)();
    auto entry = reinterpret_cast<Entry>(
        ProgramModuleEntry("streetmap-gis.so", kGisModuleEntry, RTLD_LAZY, failure));
    const GisModule* table = entry != nullptr ? entry() : nullptr;
    if (entry != nullptr && (table == nullptr || table->version != kGisModuleVersion)) {
      failure = "streetmap-gis.so: not the GIS module of this streetmap";
    } else {
      module = table;
    }
  }
  error = failure;
  return module;
}

}  // namespace streetmap
