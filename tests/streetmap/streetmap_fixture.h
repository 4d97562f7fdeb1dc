#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_runner.h"

namespace street_test {

// A fresh directory per test, and streetmap, mapgen and mapdump run in it.
class StreetmapTest : public ::testing::Test {
 protected:
  CommandResult Streetmap(const std::vector<std::string>& arguments, const CommandOptions& options = {}) {
    return RunCommand(StreetmapPath(), arguments, dir_.path(), options);
  }
  // mapgen with the answers of its dialogue on standard input.
  CommandResult Mapgen(const std::string& streets, const std::string& mapInfo, const std::string& out,
                       bool addresses) {
    CommandOptions options;
    options.input = streets + "\n" + mapInfo + "\n" + out + "\n" + (addresses ? "y" : "n");
    return RunCommand(MapgenPath(), {}, dir_.path(), options);
  }
  CommandResult Mapdump(const std::string& in, const std::string& streets, const std::string& mapInfo,
                        bool addresses) {
    CommandOptions options;
    options.input = in + "\n" + streets + "\n" + mapInfo + "\n" + (addresses ? "y" : "n");
    return RunCommand(MapdumpPath(), {}, dir_.path(), options);
  }
  void CopyExample(const std::string& name) { dir_.Write(name, ReadExample(name)); }
  static std::string ReadExample(const std::string& name);
  // The example map built by mapgen into `out`, with its addresses.
  void BuildExampleWithMapgen(const std::string& out = "town.str") {
    CopyExample("streets.txt");
    CopyExample("mapinfo.txt");
    ASSERT_EQ(Mapgen("streets.txt", "mapinfo.txt", out, true).status, 0);
  }
  TempDir dir_;
};

inline std::string StreetmapTest::ReadExample(const std::string& name) {
  TempDir scratch;
  std::filesystem::copy_file(ExamplesPath() + "/" + name, scratch / name);
  return scratch.Read(name);
}

}  // namespace street_test
