// streetmap import: a placeholder until the subcommand is built; its owner
// replaces this file.
#include "streetmap/command_support.h"
#include "streetmap/commands.h"

namespace streetmap {

void AddImportCommand(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand("import", "import a GIS line layer as a street map (not yet built)");
  command->allow_extras();
  command->callback([&status] {
    PrintError("import: not yet built");
    status = 1;
  });
}

}  // namespace streetmap
