// streetmap dump: a placeholder until the subcommand is built; its owner
// replaces this file.
#include "streetmap/command_support.h"
#include "streetmap/commands.h"

namespace streetmap {

void AddDumpCommand(CLI::App& program, int& status) {
  CLI::App* command = program.add_subcommand("dump", "dump a street file as street text, as mapdump does (not yet built)");
  command->allow_extras();
  command->callback([&status] {
    PrintError("dump: not yet built");
    status = 1;
  });
}

}  // namespace streetmap
