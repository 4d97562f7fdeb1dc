#pragma once

#include <sys/resource.h>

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

struct RunResult {
  int status = -1;        // exit status, or 128 + signal
  std::string output;     // everything the program wrote to standard output and error
  bool timedOut = false;  // killed at the deadline
};

struct RunOptions {
  // Limits the size of files the program may write (RLIMIT_FSIZE), with
  // SIGXFSZ ignored, so a write beyond it fails as on a full disk.
  int64_t fileSizeLimit = -1;
  // When set, standard input is this file instead of a pipe holding `input`.
  std::string inputFile;
  // A program still running after this many seconds is killed (SIGKILL):
  // its run ends timed out with status 137, so a hanging program fails
  // its test instead of stalling the suite.
  int deadlineSeconds = 20;
};

// Runs the program in `directory` with `input` on standard input, a pipe
// whose end of input follows the last byte, within the options' deadline.
RunResult RunProgram(const std::string& program, const std::filesystem::path& directory,
                     const std::string& input, const RunOptions& options = {});

// The program or directory under test: the environment variable of that
// name when it is set, otherwise the path the build compiled in (MAPGEN,
// MAPDUMP, CONSOLE_PROBE, STREET_EXAMPLES, STREET_TEST_DATA).
std::string ProgramPath(const char* variable);

// Console answers for a fuzzed dialogue: for each prompt one of its names
// or up to 119 random bytes (no '/'), ended by LF or CR LF, then the
// yes/no key.
std::string RandomAnswers(std::mt19937& random, const std::vector<std::vector<std::string>>& choices);

// Bytes from a list of values, for expected file contents.
std::string Bytes(std::initializer_list<int> values);

}  // namespace street_test
