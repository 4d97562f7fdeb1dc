/*
 * Loads the GDAL module when a command first asks for it and hands out its table of functions.
 * Both outcomes are kept in statics: a loaded table is returned again at once, and a failure
 * repeats its text without another dlopen.
 */
#include "streetmap/gis_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

namespace streetmap {

namespace {

constexpr char kModuleRelativePath[] = "/../libexec/streetmap/streetmap-gis.so";

std::string ProgramDirectory() {
  char path[PATH_MAX];
  // Resolves links, so a program started through a symlink still finds the module beside its real
  // location.
  if (realpath("/proc/self/exe", path) == nullptr) return ".";
  std::string program(path);
  std::size_t slash = program.find_last_of('/');
  // For "/streetmap" this gives an empty string, and the appended path still starts at the root.
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

}  // namespace

const GisModule* LoadGisModule(std::string& error) {
  static const GisModule* module = nullptr;
  static std::string failure;
  if (module != nullptr) return module;
  if (failure.empty()) {
    std::string path = ProgramDirectory() + kModuleRelativePath;
    // Lazy binding: GDAL and its hundred libraries have far more symbols
    // than an import or export calls; binding them all first doubles the run.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      failure = "the GIS module cannot be loaded: " + std::string(reason ? reason : path);
    } else {
      using Entry = const GisModule* (*)();
      auto entry = reinterpret_cast<Entry>(dlsym(handle, kGisModuleEntry));
      const GisModule* table = entry != nullptr ? entry() : nullptr;
      if (table == nullptr || table->version != kGisModuleVersion) {
        failure = path + ": not the GIS module of this streetmap";
      } else {
        // The handle is left open because the table belongs to the library.
        module = table;
      }
    }
  }
  error = failure;
  return module;
}

}  // namespace streetmap
