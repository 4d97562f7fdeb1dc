// streetmap build: a placeholder until the subcommand is built; its owner
// replaces this file.
#include "streetmap/command_support.h"
#include "streetmap/commands.h"

namespace streetmap {

void AddBuildCommand(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand("build", "build a street file from a street text file, as mapgen does (not yet built)");
  command->allow_extras();
  command->callback([&status] {
    PrintError("build: not yet built");
    status = 1;
  });
}

}  // namespace streetmap
