#pragma once
// The subcommands of streetmap. Each adds its parser to the program's and,
// when it is the one chosen, runs and sets `status`: 0 success, 1 failure
// (usage errors are the parser's, status 2).

#include <CLI/CLI.hpp>

namespace streetmap {

void AddBuildCommand(CLI::App& program, int& status);
void AddDumpCommand(CLI::App& program, int& status);
void AddInfoCommand(CLI::App& program, int& status);
void AddCheckCommand(CLI::App& program, int& status);
void AddDrawCommand(CLI::App& program, int& status);
void AddExportCommand(CLI::App& program, int& status);
void AddImportCommand(CLI::App& program, int& status);

}  // namespace streetmap
