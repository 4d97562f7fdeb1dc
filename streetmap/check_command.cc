// streetmap check: a placeholder until the subcommand is built; its owner
// replaces this file.
#include "streetmap/command_support.h"
#include "streetmap/commands.h"

namespace streetmap {

void AddCheckCommand(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand("check", "check a street text file or a street file and list every problem (not yet built)");
  command->allow_extras();
  command->callback([&status] {
    PrintError("check: not yet built");
    status = 1;
  });
}

}  // namespace streetmap
