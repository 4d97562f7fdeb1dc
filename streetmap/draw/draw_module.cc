// The program's side of the drawing module: DrawMap and ReadPng open
// streetmap-draw.so on their first call and forward to it.
#include "streetmap/draw/draw_module.h"

#include <dlfcn.h>

#include "streetmap/io/program_module.h"

namespace streetmap {
namespace {

const DrawModule* LoadDrawModule(std::string& error) {
  static const DrawModule* module = nullptr;
  static std::string failure;
  if (module == nullptr && failure.empty()) {
    using Entry = const DrawModule* (*)();
    auto entry = reinterpret_cast<Entry>(ProgramModuleEntry("streetmap-draw.so", kDrawModuleEntry, RTLD_NOW, failure));
    const DrawModule* table = entry != nullptr ? entry() : nullptr;
    if (entry != nullptr && (table == nullptr || table->version != kDrawModuleVersion)) {
      failure = "streetmap-draw.so: not the drawing module of this streetmap";
    } else {
      module = table;
    }
  }
  if (module == nullptr) error = failure;
  return module;
}

}  // namespace

bool DrawMap(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
             PictureFormat format, const DrawOptions& options, Drawing& drawing, std::string& error) {
  const DrawModule* module = LoadDrawModule(error);
  return module != nullptr && module->drawMap(map, texts, faults, format, options, drawing, error);
}

bool ReadPng(std::string_view bytes, Pixels& pixels, std::string& error) {
  const DrawModule* module = LoadDrawModule(error);
  return module != nullptr && module->readPng(bytes, pixels, error);
}

}  // namespace streetmap
