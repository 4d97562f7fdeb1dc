// The program's side of the drawing module: DrawMap and ReadPng open
// streetmap-draw.so on their first call and forward to it.
#include "streetmap/draw_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace streetmap {
namespace {

// Resolves links, so the module is looked for beside the real program file and not beside a link
// to it. Falls back to the working directory when the path cannot be read.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  if (realpath("/proc/self/exe", path) == nullptr) return ".";
  std::string program(path);
  std::size_t slash = program.find_last_of('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

const DrawModule* LoadDrawModule(std::string& error) {
  static const DrawModule* module = nullptr;
  static std::string failure;
  // Loading is tried once: after a failure its text is kept, and later calls return it without
  // opening the file again.
  if (module == nullptr && failure.empty()) {
    using Entry = const DrawModule* (*)();
    auto entry = reinterpret_cast<Entry>(ProgramModuleEntry("streetmap-draw.so", kDrawModuleEntry, failure));
    const DrawModule* table = entry != nullptr ? entry() : nullptr;
    // The version is compared before a function of the table is called. When there is no entry,
    // ProgramModuleEntry has already filled `failure`, and `module` stays null.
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

void* ProgramModuleEntry(const char* fileName, const char* entryName, std::string& error) {
  const std::string path = ProgramDirectory() + "/../libexec/streetmap/" + fileName;
  // RTLD_NOW resolves the module's functions here, so a missing one shows up as a load error and
  // not in the middle of drawing. The handle stays open because the returned entry lies inside the
  // module.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = std::string("the module cannot be loaded: ") + (reason != nullptr ? reason : path.c_str());
    return nullptr;
  }
  void* entry = dlsym(handle, entryName);
  if (entry == nullptr) error = path + ": no " + entryName;
  return entry;
}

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
