// streetmap: one command with a subcommand for every job on a street map.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/help.h"

namespace streetmap {
void SetUpBuildCommand(CLI::App* command, int& status);
void SetUpDumpCommand(CLI::App* command, int& status);
void SetUpInfoCommand(CLI::App* command, int& status);
void SetUpCheckCommand(CLI::App* command, int& status);
void SetUpDrawCommand(CLI::App* command, int& status);
void SetUpExportCommand(CLI::App* command, int& status);
void SetUpImportCommand(CLI::App* command, int& status);
void SetUpLocateCommand(CLI::App* command, int& status);
}  // namespace streetmap

namespace {

struct Command {
  const char* name;
  const char* summary;  // one line, in lower case, as the help lists it
  void (*setUp)(CLI::App* command, int& status);
};

// The subcommands, in the order of the help. A new one is its file,
// commands/NAME.cc, with the set-up function declared above, one row here
// and its section of streetmap(1): the help, the bash completion (through
// the help) and the usage test take the list from here.
constexpr Command kCommands[] = {
    {"build", "build a street file from a street text file, as mapgen does", streetmap::SetUpBuildCommand},
    {"dump", "dump a street file as street text, as mapdump does", streetmap::SetUpDumpCommand},
    {"info", "describe a street file or a street text file: counts, extent, title, parameters, classes",
     streetmap::SetUpInfoCommand},
    {"check", "check a street text file or a street file and list every problem", streetmap::SetUpCheckCommand},
    {"draw", "draw a map (a street file or a street text file) as PNG, SVG, PDF or an HTML page",
     streetmap::SetUpDrawCommand},
    {"export", "write a map as a line layer of a GIS format, one feature per segment",
     streetmap::SetUpExportCommand},
    {"import", "make a street file of a line layer of any GIS format GDAL reads", streetmap::SetUpImportCommand},
    {"locate", "find an address on the map by interpolation along its segment, or the address at a point",
     streetmap::SetUpLocateCommand},
};

constexpr int kUsageStatus = 2;

// A usage error: one line on standard error and the hint to the help of
// the command at fault, status 2.
int ReportUsageError(const CLI::App& program, const std::string& message) {
  std::string command = "streetmap";
  for (const CLI::App* chosen : program.get_subcommands()) command += " " + chosen->get_name();
  streetmap::PrintError(message + "\nTry '" + command + " --help' for more information.");
  return kUsageStatus;
}

// Help and version go to standard output with status 0; every other parse
// error is a usage error.
int ReportParseError(CLI::App& program, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForAllHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
    int status = program.exit(error, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : 1;
  }
  return ReportUsageError(program, error.what());
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file past the size limit is a failed write, reported as such

  CLI::App program("Build, dump, check and describe street files.", "streetmap");
  streetmap::UseStreetmapHelp(program);
  program.set_version_flag("--version", "streetmap " STREETMAP_VERSION, "print the version and exit");
  program.require_subcommand(1, 1);
  program.fallthrough(false);
  int status = 0;
  // A first word that names a command sets up that command alone (the
  // options of all seven took a tenth of a millisecond of every run); any
  // other sets up all of them, for the help and the messages that list them.
  const Command* chosen = nullptr;
  for (const Command& command : kCommands) {
    if (argc > 1 && std::strcmp(argv[1], command.name) == 0) chosen = &command;
  }
  CLI::App* chosenCommand = nullptr;
  for (const Command& command : kCommands) {
    if (chosen != nullptr && chosen != &command) continue;
    CLI::App* added = program.add_subcommand(command.name, command.summary);
    command.setUp(added, status);
    if (chosen == &command) chosenCommand = added;
  }
  program.footer("Run 'streetmap COMMAND --help' for a command's options; see streetmap(1).");

  // A first word that names no command is told as such, not as a missing one.
  if (argc > 1 && argv[1][0] == '-' && std::string(argv[1]) != "--help" && std::string(argv[1]) != "-h" &&
      std::string(argv[1]) != "--version") {
    std::string message = streetmap::MisspeltOption(program, {argv[1]});
    if (message.empty()) message = std::string("unknown option '") + argv[1] + "'";
    streetmap::PrintError(message + "\nTry 'streetmap --help' for more information.");
    return kUsageStatus;
  }
  if (argc > 1 && argv[1][0] != '-' && chosenCommand == nullptr) {
    streetmap::PrintError(std::string("'") + argv[1] +
                          "' is not a streetmap command\nTry 'streetmap --help' for more information.");
    return kUsageStatus;
  }
  // An option the command does not have, with the one it names when it is
  // spelt as ogr2ogr spells it (-t_srs) or nearly as one of the command's.
  if (chosenCommand != nullptr) {
    const std::vector<std::string> words(argv + 2, argv + argc);
    const std::string message = streetmap::MisspeltOption(*chosenCommand, words);
    if (!message.empty()) {
      streetmap::PrintError(message + "\nTry 'streetmap " + chosen->name + " --help' for more information.");
      return kUsageStatus;
    }
  }

  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return ReportParseError(program, error);
  } catch (const streetmap::InvalidUsage& error) {
    return ReportUsageError(program, error.what());
  } catch (const std::exception& error) {
    // What no subcommand expects (memory running out, above all) still ends
    // the run with a message and the failure status.
    streetmap::PrintError(error.what());
    return 1;
  }
  return status;
}
