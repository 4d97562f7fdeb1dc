// streetmap: one command with a subcommand for every job on a street map.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"

namespace {

constexpr int kUsageStatus = 2;

// Help and version go to standard output with status 0; every other parse
// error is a usage error: one line on standard error, status 2.
int ReportParseError(CLI::App& program, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForAllHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
    int status = program.exit(error, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : 1;
  }
  std::string command = "streetmap";
  for (const CLI::App* chosen : program.get_subcommands()) command += " " + chosen->get_name();
  streetmap::PrintError(std::string(error.what()) + "\nTry '" + command + " --help' for more information.");
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file past the size limit is a failed write, reported as such

  CLI::App program("Build, dump, check and describe street files.", "streetmap");
  program.set_version_flag("--version", "streetmap " STREETMAP_VERSION);
  program.require_subcommand(1, 1);
  program.fallthrough(false);
  int status = 0;
  // A first word that names a command sets up that command alone (the
  // options of all seven took a tenth of a millisecond of every run); any
  // other sets up all of them, for the help and the messages that list them.
  struct Command {
    const char* name;
    void (*add)(CLI::App&, int&);
  };
  static constexpr Command kCommands[] = {
      {"build", streetmap::AddBuildCommand}, {"dump", streetmap::AddDumpCommand},
      {"info", streetmap::AddInfoCommand},   {"check", streetmap::AddCheckCommand},
      {"draw", streetmap::AddDrawCommand},   {"export", streetmap::AddExportCommand},
      {"import", streetmap::AddImportCommand},
  };
  const Command* chosen = nullptr;
  for (const Command& command : kCommands) {
    if (argc > 1 && std::strcmp(argv[1], command.name) == 0) chosen = &command;
  }
  for (const Command& command : kCommands) {
    if (chosen == nullptr || chosen == &command) command.add(program, status);
  }
  program.footer("Run 'streetmap COMMAND --help' for a command's options; see streetmap(1).");

  // A first word that names no command is told as such, not as a missing one.
  if (argc > 1 && argv[1][0] == '-' && std::string(argv[1]) != "--help" && std::string(argv[1]) != "-h" &&
      std::string(argv[1]) != "--version") {
    streetmap::PrintError(std::string("unknown option '") + argv[1] +
                          "'\nTry 'streetmap --help' for more information.");
    return kUsageStatus;
  }
  if (argc > 1 && argv[1][0] != '-') {
    try {
      program.get_subcommand(argv[1]);
    } catch (const CLI::OptionNotFound&) {
      streetmap::PrintError(std::string("'") + argv[1] +
                            "' is not a streetmap command\nTry 'streetmap --help' for more information.");
      return kUsageStatus;
    }
  }

  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return ReportParseError(program, error);
  } catch (const std::exception& error) {
    // What no subcommand expects (memory running out, above all) still ends
    // the run with a message and the failure status.
    streetmap::PrintError(error.what());
    return 1;
  }
  return status;
}
