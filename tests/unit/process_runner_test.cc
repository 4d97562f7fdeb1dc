// The run helper of the process tests: a program that hangs is killed at
// the deadline and its run says so.
#include "support/process_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace street_test {
namespace {

TEST(RunProgram, AHangingProgramIsKilledAtTheDeadline) {
  TempDir dir;
  // cat blocks in the open of a FIFO that nobody writes to.
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RunOptions options;
  options.inputFile = fifo;
  options.deadlineSeconds = 1;
  const RunResult result = RunProgram("/bin/cat", dir.path(), "", options);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.status, 128 + 9);
}

TEST(RunProgram, AProgramThatEndsInTimeIsNotTimedOut) {
  TempDir dir;
  const RunResult result = RunProgram("/bin/cat", dir.path(), "some input\n");
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "some input\n");
}

}  // namespace
}  // namespace street_test
