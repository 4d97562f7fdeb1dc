#pragma once
// What every subcommand's file gives: a set-up function, declared beside
// its row of the table in main.cc,
//   void SetUpNameCommand(CLI::App* command, int& status);
// that adds the command's arguments and options to `command` (made by main
// with the name and the one-line summary of the row) and, as its callback,
// the run, which sets `status`: 0 success, 1 failure. A usage error is the
// parser's, or UsageError's (command_support.h): status 2.

#include <CLI/CLI.hpp>
