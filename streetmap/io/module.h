#pragma once
// Modules that the program opens at run time: the code whose libraries are
// too large to load at every start (the drawing with cairo and pango, the
// GIS layer with GDAL). A module lives in ../libexec/streetmap/ from the
// program's own directory and exports one symbol, its table: a struct whose
// first member is the table's version, then the module's functions. The
// table type names its module in a static member `kModule`.

#include <cstddef>
#include <string>
#include <type_traits>

namespace streetmap {

// Binding every symbol on opening, or each on its first call (for a module
// whose libraries have far more symbols than a run calls).
enum class ModuleBinding { now, lazy };

struct ModuleSpec {
  const char* fileName;   // streetmap-draw.so
  const char* tableName;  // the symbol of the table
  int version;            // of the table; a module with another is refused
  ModuleBinding binding;
  const char* role;  // for the refusal: "streetmap-draw.so: not the drawing module of this streetmap"
};

// ../libexec/streetmap from the directory of the running program.
std::string ModuleDirectory();

// Opens the module file at `path` and gives its table once the version is
// checked; null with the reason in `error` when the file cannot be loaded,
// has no table of that name, or the table is of another version.
const void* OpenModule(const std::string& path, const ModuleSpec& module, std::string& error);

// The table of the module that `Table::kModule` names, from the module
// directory, opened on the first call; null with the reason, the same at
// every call.
template <typename Table>
const Table* LoadModule(std::string& error) {
  static_assert(std::is_standard_layout_v<Table> && std::is_same_v<decltype(Table::version), int> &&
                    offsetof(Table, version) == 0,
                "a module table starts with its version");
  static std::string failure;
  static const void* const table =
      OpenModule(ModuleDirectory() + "/" + Table::kModule.fileName, Table::kModule, failure);
  if (table == nullptr) error = failure;
  return static_cast<const Table*>(table);
}

}  // namespace streetmap
