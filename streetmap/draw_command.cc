// streetmap draw: a placeholder until the subcommand is built; its owner
// replaces this file.
#include "streetmap/command_support.h"
#include "streetmap/commands.h"

namespace streetmap {

void AddDrawCommand(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand("draw", "draw the map as PNG, SVG, PDF or HTML (not yet built)");
  command->allow_extras();
  command->callback([&status] {
    PrintError("draw: not yet built");
    status = 1;
  });
}

}  // namespace streetmap
