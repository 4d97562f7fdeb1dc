// The run helper of the process tests: a program that hangs is killed at
// the deadline and its run says so; the standard streams, the file size
// limit and the environment reach the program as asked.
#include "support/process_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace street_test {
namespace {

TEST(RunProgram, AHangingProgramIsKilledAtTheDeadline) {
  TempDir dir;
  // cat blocks in the open of a FIFO that nobody writes to.
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CommandOptions options;
  options.inputFile = fifo;
  options.deadlineSeconds = 1;
  const CommandResult result = RunProgram("/bin/cat", dir.path(), "", options);
  EXPECT_TRUE(result.timedOut);
  // A death by signal is reported the way a shell does it, as 128 plus the signal number; SIGKILL
  // is 9, so 137.
  EXPECT_EQ(result.status, 128 + 9);
}

TEST(RunProgram, AProgramThatEndsInTimeIsNotTimedOut) {
  TempDir dir;
  const CommandResult result = RunProgram("/bin/cat", dir.path(), "some input\n");
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "some input\n");
}

TEST(RunCommand, StandardErrorIsApartOrMergedInTheOrderWritten) {
  TempDir dir;
  // The exit code 3 shows that the program's own status comes back. Merged output can read "abc"
  // only if both streams end in one place in the order of the writes.
  const std::vector<std::string> script = {"-c", "printf a; printf b >&2; printf c; exit 3"};
  const CommandResult apart = RunCommand("/bin/sh", script, dir.path());
  EXPECT_EQ(apart.status, 3);
  EXPECT_EQ(apart.out, "ac");
  EXPECT_EQ(apart.err, "b");
  CommandOptions merged;
  merged.mergeErrors = true;
  const CommandResult both = RunCommand("/bin/sh", script, dir.path(), merged);
  EXPECT_EQ(both.status, 3);
  EXPECT_EQ(both.out, "abc");
  EXPECT_EQ(both.err, "");
}

TEST(RunCommand, StandardOutputCanBeAFile) {
  TempDir dir;
  // The old content is longer than the new, so a file opened without truncation would show up as
  // "piped" followed by "der and longer content".
  dir.Write("out.txt", "an older and longer content");
  CommandOptions options;
  options.input = "piped";
  options.standardOutput = (dir / "out.txt").string();
  const CommandResult result = RunCommand("/bin/cat", {}, dir.path(), options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.Read("out.txt"), "piped");
}

TEST(RunCommand, TheFileSizeLimitFailsTheWriteInsteadOfKilling) {
  TempDir dir;
  CommandOptions options;
  // Going over the limit raises SIGXFSZ, which by default ends the process. Here printf has to
  // survive it: four of its six bytes are stored, the rest fails, and it returns 1. Exactly four
  // bytes still fit and give 0.
  options.fileSizeLimit = 4;
  const CommandResult result =
      RunCommand("/bin/sh", {"-c", "printf 123456 > big.txt; echo $?; printf 1234 > fits.txt; echo $?"}, dir.path(),
                 options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1\n0\n");
  EXPECT_EQ(dir.Read("big.txt"), "1234");
  EXPECT_EQ(dir.Read("fits.txt"), "1234");
}

TEST(RunCommand, TheSettingsAreAddedToTheEnvironment) {
  TempDir dir;
  CommandOptions options;
  // The second value holds a blank and must arrive whole. HOME is probed as well, because an
  // environment that was replaced instead of extended would lose it.
  options.environment = {"STREET_RUNNER_A=one", "STREET_RUNNER_B=two words"};
  const CommandResult result =
      RunCommand("/bin/sh", {"-c", "printf '%s|%s|%s' \"$STREET_RUNNER_A\" \"$STREET_RUNNER_B\" \"${HOME+set}\""},
                 dir.path(), options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string("one|two words|") + (std::getenv("HOME") != nullptr ? "set" : ""));
}

TEST(RunCommand, TheProgramRunsInTheDirectoryWithItsArguments) {
  TempDir dir;
  // With -c, the word after the script becomes $0, so "$@" holds just "x y" and the empty
  // argument. printf repeats its format for each of them, which gives "x y,,". pwd -P resolves
  // symbolic links, hence the canonical path in the comparison.
  const CommandResult result = RunCommand("/bin/sh", {"-c", "pwd -P; printf '%s,' \"$@\"", "sh", "x y", ""}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::filesystem::canonical(dir.path()).string() + "\nx y,,");
}

}  // namespace
}  // namespace street_test
