/*
 * Finds a shared module by the running program's own location, opens it with dlopen and looks up
 * its entry function by name.
 */
#include "streetmap/io/program_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace streetmap {
namespace {

std::string ProgramDirectory() {
  char path[PATH_MAX];
  if (realpath("/proc/self/exe", path) == nullptr) return ".";
  std::string program(path);
  std::size_t slash = program.find_last_of('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

}  // namespace

void* ProgramModuleEntry(const char* fileName, const char* entryName, int openFlags,
                         std::string& error) {
  const std::string path = ProgramDirectory() + "/../libexec/streetmap/" + fileName;
  void* handle = dlopen(path.c_str(), openFlags | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message once read, so the pointer is fetched a single time and tested
    // before use; the path stands in when there is none.
    const char* reason = dlerror();
    error = std::string("the module cannot be loaded: ") + (reason != nullptr ? reason : path.c_str());
    return nullptr;
  }
  void* entry = dlsym(handle, entryName);
  if (entry == nullptr) error = path + ": no " + entryName;
  return entry;
}

}  // namespace streetmap
