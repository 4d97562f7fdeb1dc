#pragma once
// The one runner of the process tests: a program run with arguments and
// standard input in a directory, its output gathered, within a deadline.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace street_test {

// A fresh directory under the system's temporary directory, removed when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The names in the directory, sorted.
  std::vector<std::string> List() const;

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int status = -1;        // exit status, or 128 + signal
  std::string out;        // standard output; with standard error too when merged
  std::string err;        // standard error, when not merged
  bool timedOut = false;  // killed at the deadline
};

struct CommandOptions {
  // Standard input: a pipe holding these bytes, whose end of input follows
  // the last byte (at once when empty).
  std::string input;
  // When set, standard input is this file instead of the pipe.
  std::string inputFile;
  // When set, standard output is this file (made or emptied) instead of a pipe.
  std::string standardOutput;
  // Standard error into the pipe of standard output, the two in the order
  // written, all in `out`.
  bool mergeErrors = false;
  // Limits the size of files the program may write (RLIMIT_FSIZE), with
  // SIGXFSZ ignored, so a write beyond it fails as on a full disk.
  int64_t fileSizeLimit = -1;
  // A program still running after this many seconds is killed (SIGKILL):
  // its run ends timed out with status 137, so a hanging program fails
  // its test instead of stalling the suite.
  int deadlineSeconds = 60;
  // NAME=value settings added to the program's environment.
  std::vector<std::string> environment;
};

// Runs the program with the arguments in `directory`, within the options'
// deadline, with SIGPIPE at its default.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, const CommandOptions& options = {});

// A console program (mapgen, mapdump): no arguments, `input` its answers,
// standard error merged into `out` as on the console.
CommandResult RunProgram(const std::string& program, const std::filesystem::path& directory,
                         const std::string& input, CommandOptions options = {});

// The program or directory under test: the environment variable of that
// name when it is set, otherwise the path the build compiled in (STREETMAP,
// MAPGEN, MAPDUMP, CONSOLE_PROBE, STREET_EXAMPLES, STREET_TEST_DATA).
std::string ProgramPath(const char* variable);
inline std::string StreetmapPath() { return ProgramPath("STREETMAP"); }
inline std::string MapgenPath() { return ProgramPath("MAPGEN"); }
inline std::string MapdumpPath() { return ProgramPath("MAPDUMP"); }
inline std::string ExamplesPath() { return ProgramPath("STREET_EXAMPLES"); }

// Console answers for a fuzzed dialogue: for each prompt one of its names
// or up to 119 random bytes (no '/'), ended by LF or CR LF, then the
// yes/no key.
std::string RandomAnswers(std::mt19937& random, const std::vector<std::vector<std::string>>& choices);

// Bytes from a list of values, for expected file contents.
std::string Bytes(std::initializer_list<int> values);

}  // namespace street_test
