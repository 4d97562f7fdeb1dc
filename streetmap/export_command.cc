// streetmap export: a placeholder until the subcommand is built; its owner
// replaces this file.
#include "streetmap/command_support.h"
#include "streetmap/commands.h"

namespace streetmap {

void AddExportCommand(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand("export", "export the map to a GIS format (not yet built)");
  command->allow_extras();
  command->callback([&status] {
    PrintError("export: not yet built");
    status = 1;
  });
}

}  // namespace streetmap
