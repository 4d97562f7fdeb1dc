#include "streetmap/io/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace streetmap {

std::string ModuleDirectory() {
  char path[PATH_MAX];
  std::string directory = ".";
  if (realpath("/proc/self/exe", path) != nullptr) {
    const std::string program(path);
    const std::size_t slash = program.find_last_of('/');
    if (slash != std::string::npos) directory = program.substr(0, slash);
  }
  return directory + "/../libexec/streetmap";
}

const void* OpenModule(const std::string& path, const ModuleSpec& spec, std::string& error) {
  const int binding = spec.binding == ModuleBinding::lazy ? RTLD_LAZY : RTLD_NOW;
  void* handle = dlopen(path.c_str(), binding | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = std::string("the module cannot be loaded: ") + (reason != nullptr ? reason : path.c_str());
    return nullptr;
  }
  const void* table = dlsym(handle, spec.tableName);
  if (table == nullptr) {
    error = path + ": no " + spec.tableName;
    dlclose(handle);
    return nullptr;
  }
  // The table is a standard-layout struct whose first member is its version.
  if (*static_cast<const int*>(table) != spec.version) {
    error = std::string(spec.fileName) + ": not the " + spec.role + " module of this streetmap";
    dlclose(handle);
    return nullptr;
  }
  return table;
}

}  // namespace streetmap
