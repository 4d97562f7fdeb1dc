#pragma once

// The one fixture of the tests that run a program: a fresh temporary
// directory for each test, the program found by ProgramPath, the run
// within the run helper's deadline.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/process_runner.h"

namespace street_test {

// What both programs print at and after the address question.
inline const std::string kAddressQuestion =
    "\nDo you want address/zip code information included in the output? ";
inline const std::string kAnswerYes = "\n[YES] - address/zip code information will be included.\n";
inline const std::string kAnswerNo = "\n[NO] - address/zip code information will not be included.\n";

// Success when the bytes are equal; otherwise where they first differ,
// with up to 40 bytes of each from there, escaped, and both lengths.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto shown = [at](const std::string& bytes) {
    std::string text;
    for (std::size_t i = at; i < bytes.size() && i < at + 40; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      char escaped[8];
      if (c >= 32 && c < 127 && c != '\\') {
        text += static_cast<char>(c);
      } else {
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        text += escaped;
      }
    }
    return text;
  };
  return ::testing::AssertionFailure() << "the bytes differ first at offset " << at << " (lengths " << actual.size()
                                       << " and " << expected.size() << " expected)\n  actual:   " << shown(actual)
                                       << "\n  expected: " << shown(expected);
}

class ProgramTest : public ::testing::Test {
 protected:
  // `program`: the variable that names the program (MAPGEN, MAPDUMP).
  explicit ProgramTest(const char* program) : program_(program) {}

  CommandResult Run(const std::string& input, const CommandOptions& options = {}) {
    return RunProgram(ProgramPath(program_), dir_.path(), input, options);
  }
  // The other program, in the same directory.
  CommandResult RunOther(const char* program, const std::string& input, const CommandOptions& options = {}) {
    return RunProgram(ProgramPath(program), dir_.path(), input, options);
  }
  // What the run printed after the first `marker`.
  static std::string After(const CommandResult& result, const std::string& marker) {
    const std::size_t at = result.out.find(marker);
    return at == std::string::npos ? "<no " + marker + ">" : result.out.substr(at + marker.size());
  }
  // What the run printed after the address question.
  static std::string AfterQuestion(const CommandResult& result) { return After(result, kAddressQuestion); }

  TempDir dir_;

 private:
  const char* program_;
};

}  // namespace street_test
