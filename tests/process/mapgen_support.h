#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/process_runner.h"

namespace street_test {

inline const std::string kQuestion =
    "\nDo you want address/zip code information included in the output? ";
inline const std::string kYes = "\n[YES] - address/zip code information will be included.\n";
inline const std::string kNo = "\n[NO] - address/zip code information will not be included.\n";
inline const std::string kDefaultParameters =
    "1.000000 32000 32000 0.250000 30.000000 10.000000 30.000000 55.000000 ";

// A street file without address records, built from its parts.
inline std::string StreetFile(int lastSegment, const std::string& records, int lastName,
                              const std::string& names, const std::string& title = "  ",
                              const std::string& parameters = kDefaultParameters) {
  std::string header = "Street File Version 2.0";
  std::string file = header + std::string(100 - header.size(), '\0');
  file += static_cast<char>(lastSegment & 0xFF);
  file += static_cast<char>((lastSegment >> 8) & 0xFF);
  file += records;
  file += static_cast<char>(lastName & 0xFF);
  file += static_cast<char>((lastName >> 8) & 0xFF);
  file += names;
  std::string titleBlock = title + std::string(100 - title.size(), '\0');
  std::string parameterBlock = titleBlock;
  parameterBlock.replace(0, parameters.size() + 1, parameters + '\0');
  return file + titleBlock + parameterBlock;
}

inline std::string NameEntry(const std::string& name) {
  return name + std::string(30 - name.size(), '\0');
}

class MapgenTest : public ::testing::Test {
 protected:
  RunResult Run(const std::string& input, const RunOptions& options = {}) {
    return RunProgram(ProgramPath("MAPGEN"), dir_.path(), input, options);
  }
  // What the run printed after the address question.
  static std::string AfterQuestion(const RunResult& result) {
    std::size_t at = result.output.find(kQuestion);
    return at == std::string::npos ? "<no question>" : result.output.substr(at + kQuestion.size());
  }
  TempDir dir_;
};

}  // namespace street_test
