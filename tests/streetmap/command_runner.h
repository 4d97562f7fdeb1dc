#pragma once
// Runs streetmap (or mapgen, mapdump) with arguments in a directory, its
// standard output and standard error gathered apart, with a deadline.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace street_test {

struct CommandResult {
  int status = -1;     // exit status, or 128 + signal
  std::string out;     // standard output
  std::string err;     // standard error
  bool timedOut = false;
};

struct CommandOptions {
  std::string input;            // standard input; empty: /dev/null
  int64_t fileSizeLimit = -1;   // RLIMIT_FSIZE in the child, SIGXFSZ ignored
  int deadlineSeconds = 60;     // the child is killed after this
  std::string standardOutput;   // a file for standard output instead of a pipe
  std::vector<std::string> environment;  // NAME=value settings added for the child
};

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, const CommandOptions& options = {});

// The program under test from the environment, or the path the build gave.
std::string StreetmapPath();
std::string MapgenPath();
std::string MapdumpPath();
std::string ExamplesPath();

}  // namespace street_test
