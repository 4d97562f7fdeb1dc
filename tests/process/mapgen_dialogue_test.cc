#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process/mapgen_support.h"

namespace street_test {
namespace {

const char kBanner[] =
    "\n--- Text To Street Translator ---"
    "  \n    Version 2.01";

using MapgenProcess = MapgenTest;

TEST_F(MapgenProcess, EmptyFirstAnswerQuits) {
  CommandResult result = Run("\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind(kBanner, 0), 0u);
  const std::string tail = "\n\nInput street text filename: \nbye!";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_TRUE(dir_.List().empty());
}

// A read of standard input that fails is no empty answer: the run ends
// with the system's reason and status 1. A directory as standard input
// opens, but cannot be read.
TEST_F(MapgenProcess, AStandardInputThatCannotBeReadEndsTheRun) {
  std::filesystem::create_directory(dir_ / "answers");
  CommandOptions options;
  options.inputFile = (dir_ / "answers").string();
  CommandResult result = Run("", options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.rfind(kBanner, 0), 0u);
  const std::string tail = "\n\nInput street text filename: \n*** Cannot read standard input: Is a directory ***";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"answers"});
}

}  // namespace
}  // namespace street_test
