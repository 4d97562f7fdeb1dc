// The conventions every subcommand keeps: --help and --version on standard
// output with status 0, usage errors on standard error with status 2.
#include <gtest/gtest.h>

#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

TEST_F(StreetmapTest, HelpListsEveryCommand) {
  CommandResult result = Streetmap({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  for (const char* command : {"build", "dump", "info", "check", "draw", "export", "import"}) {
    EXPECT_NE(result.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
}

TEST_F(StreetmapTest, VersionOnStandardOutput) {
  CommandResult result = Streetmap({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "streetmap 2.01\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(StreetmapTest, EachCommandHasHelp) {
  for (const char* command : {"build", "dump", "info", "check", "draw", "export", "import"}) {
    for (const char* flag : {"--help", "-h"}) {
      CommandResult result = Streetmap({command, flag});
      EXPECT_EQ(result.status, 0) << command;
      EXPECT_NE(result.out.find(std::string("Usage: streetmap ") + command), std::string::npos) << command;
      EXPECT_EQ(result.err, "") << command;
    }
  }
}

struct UsageCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string message;  // a part of the first line on standard error
};

class UsageErrors : public StreetmapTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrors, StatusTwoAndOneMessageOnStandardError) {
  CommandResult result = Streetmap(GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("streetmap: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("--help' for more information."), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Streetmap, UsageErrors,
    ::testing::Values(UsageCase{"NoCommand", {}, "A subcommand is required"},
                      UsageCase{"UnknownCommand", {"frobnicate"}, "'frobnicate' is not a streetmap command"},
                      UsageCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
                      UsageCase{"InfoWithoutInput", {"info"}, "MAP is required"},
                      UsageCase{"InfoWithTwoInputs", {"info", "a.str", "b.str"}, "b.str"},
                      UsageCase{"InfoUnknownOption", {"info", "--bogus", "a.str"}, "--bogus"},
                      UsageCase{"InfoUnknownEncoding", {"info", "--encoding", "NO-SUCH-CODE-PAGE", "a.str"},
                                "unknown encoding 'NO-SUCH-CODE-PAGE'"},
                      UsageCase{"InfoEncodingWithoutName", {"info", "a.str", "--encoding"}, "--encoding"},
                      UsageCase{"BuildWithoutOutput", {"build", "streets.txt"}, "--output is required"},
                      UsageCase{"BuildWithoutInput", {"build", "-o", "a.str"}, "STREETS.txt is required"},
                      UsageCase{"BuildOutputWithoutName", {"build", "streets.txt", "-o"}, "--output"},
                      UsageCase{"BuildUnknownOption", {"build", "streets.txt", "-o", "a.str", "-x"}, "-x"},
                      UsageCase{"DumpWithoutInput", {"dump"}, "IN.str is required"},
                      UsageCase{"DumpTwoInputs", {"dump", "a.str", "b.str"}, "b.str"},
                      UsageCase{"CheckWithoutInput", {"check"}, "FILE is required"},
                      UsageCase{"CheckMapInfoWithoutName", {"check", "a.txt", "-i"}, "--map-info"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace street_test

namespace street_test {
namespace {

// The bash completion file offers the commands, a command's options as its
// --help lists them, and file names.
TEST_F(StreetmapTest, BashCompletion) {
  dir_.Write("town.str", "");
  const std::string script =
      "source " STREET_SOURCE_DIR "/streetmap/commands/streetmap.bash-completion\n"
      "complete() { :; }\n"
      "run() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _streetmap; echo \"${COMPREPLY[*]}\"; }\n"
      "run " + StreetmapPath() + " ch\n"
      "run " + StreetmapPath() + " build --s\n"
      "run " + StreetmapPath() + " dump --\n"
      "run " + StreetmapPath() + " info to\n";
  CommandOptions options;
  options.input = script;
  CommandResult result = RunCommand("/bin/bash", {"-s"}, dir_.path(), options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "check\n--strict\n--help --output --map-info --addresses\ntown.str\n") << result.err;
}

}  // namespace
}  // namespace street_test
