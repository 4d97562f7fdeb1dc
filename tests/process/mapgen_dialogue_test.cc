#include <gtest/gtest.h>

#include <string>

#include "process/mapgen_support.h"

namespace street_test {
namespace {

const char kBanner[] =
    "\n--- Text To Street Translator ---"
    "  \n    Version 2.01";

using MapgenProcess = MapgenTest;

TEST_F(MapgenProcess, EmptyFirstAnswerQuits) {
  RunResult result = Run("\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.rfind(kBanner, 0), 0u);
  const std::string tail = "\n\nInput street text filename: \nbye!";
  ASSERT_GE(result.output.size(), tail.size());
  EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
  EXPECT_TRUE(dir_.List().empty());
}

}  // namespace
}  // namespace street_test
