/*
 * Finds the module directory from the running program and opens modules there, giving out a table
 * only after its symbol and version have been checked.
 */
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
  // A program at /usr/bin/streetmap gives /usr/bin/../libexec/streetmap; when its path cannot be
  // resolved, the current directory takes its place.
  return directory + "/../libexec/streetmap";
}

const void* OpenModule(const std::string& path, const ModuleSpec& module, std::string& error) {
  const int binding = module.binding == ModuleBinding::lazy ? RTLD_LAZY : RTLD_NOW;
  void* handle = dlopen(path.c_str(), binding | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = std::string("the module cannot be loaded: ") + (reason != nullptr ? reason : path.c_str());
    return nullptr;
  }
  const void* table = dlsym(handle, module.tableName);
  if (table == nullptr) {
    error = path + ": no " + module.tableName;
    dlclose(handle);
    return nullptr;
  }
  // The table is a standard-layout struct whose first member is its version.
  if (*static_cast<const int*>(table) != module.version) {
    // The message is built from the caller's spec, not from the table, which is gone once the
    // library closes.
    error = std::string(module.fileName) + ": not the " + module.role + " module of this streetmap";
    dlclose(handle);
    return nullptr;
  }
  // On success the handle stays open, so the table remains valid until the process ends.
  return table;
}

}  // namespace streetmap
