// build, dump and check as a user meets them: the diagnostics on standard
// error in the form editors jump to, the exit status, and no output from a
// run that fails.
#include <gtest/gtest.h>

#include "streetmap/streetmap_fixture.h"
#include "support/device_nodes.h"

namespace street_test {
namespace {

// A closed triangle: every end point meets another segment, one name
// carried by ditto marks; nothing to warn about.
const std::string kClean = "0 0 10 0 3 A ST\n10 0 10 10 3 \"\n10 10 0 0 3 \"\n";
// Faults that mapgen accepts without a word, one a line, and a last line
// without its line end.
const std::string kFaulty =
    "0 0 40000 0 3 A ST\n"      // 1: a coordinate past 16 bits
    "10 0 10 10 200 B ST\n"     // 2: a class number past 127
    "10 10 0 0 x C \"X\" ST\n"  // 3: a class word without a number, a name with a double quote
    "0 0 10 0 3 D ST\n"
    "5 5 6 6 3 E";              // 5: no line end
const std::string kFaultyInfo = "T\n$0.50\n1 2\n0.25\n30\n10 30 55\n";  // 2: not a number
const std::string kRefused = "0 0 10 0 3 A ST\n1 2 3\n1 2 3 4 5 A NAME LONGER THAN TWENTY NINE CHARACTERS\n";

// The line numbers of the diagnostics of one severity for `file`.
std::vector<int> Lines(const std::string& err, const std::string& file, const std::string& severity) {
  std::vector<int> lines;
  std::size_t at = 0;
  while ((at = err.find(file + ":", at)) != std::string::npos) {
    std::size_t end = err.find('\n', at);
    std::string line = err.substr(at, end - at);
    at = end;
    if (line.find(": " + severity + ": ") == std::string::npos) continue;
    int number = std::atoi(line.c_str() + file.size() + 1);
    if (lines.empty() || lines.back() != number) lines.push_back(number);
  }
  return lines;
}

TEST_F(StreetmapTest, CheckOfACleanMap) {
  dir_.Write("streets.txt", kClean);
  CommandResult result = Streetmap({"check", "streets.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "streetmap: no problems in streets.txt\n");
}

TEST_F(StreetmapTest, CheckListsEveryFaultWithItsLineInOneRun) {
  dir_.Write("streets.txt", kFaulty);
  dir_.Write("mapinfo.txt", kFaultyInfo);
  CommandResult result = Streetmap({"check", "streets.txt", "-i", "mapinfo.txt"});
  EXPECT_EQ(result.status, 0) << result.err;  // warnings only
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Lines(result.err, "streets.txt", "warning"), (std::vector<int>{1, 2, 3, 5})) << result.err;
  EXPECT_EQ(Lines(result.err, "mapinfo.txt", "warning"), (std::vector<int>{2})) << result.err;
  EXPECT_NE(result.err.find("streets.txt:1:5: warning: coordinate 40000"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("streetmap: 0 errors, "), std::string::npos) << result.err;
}

TEST_F(StreetmapTest, CheckErrorsGiveStatusOne) {
  dir_.Write("streets.txt", kRefused);
  CommandResult result = Streetmap({"check", "streets.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Lines(result.err, "streets.txt", "error"), (std::vector<int>{2, 3})) << result.err;
  EXPECT_NE(result.err.find("streetmap: 2 errors, "), std::string::npos) << result.err;
}

TEST_F(StreetmapTest, CheckOfAStreetFile) {
  BuildExampleWithMapgen();
  CommandResult result = Streetmap({"check", "town.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find(" warnings in town.str\n"), std::string::npos) << result.err;
  dir_.Write("bad.str", "Street File Version 2.01" + std::string(76, '\0'));
  result = Streetmap({"check", "bad.str"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("bad.str: error: "), std::string::npos) << result.err;
}

TEST_F(StreetmapTest, BuildWarnsAndWritesWhatMapgenWrites) {
  dir_.Write("streets.txt", kFaulty);
  dir_.Write("mapinfo.txt", kFaultyInfo);
  ASSERT_EQ(Mapgen("streets.txt", "mapinfo.txt", "mapgen.str", true).status, 0);
  CommandResult result = Streetmap({"build", "streets.txt", "-i", "mapinfo.txt", "-o", "town.str", "-a"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Lines(result.err, "streets.txt", "warning"), (std::vector<int>{1, 2, 3, 5})) << result.err;
  EXPECT_TRUE(dir_.Read("town.str") == dir_.Read("mapgen.str"));
}

TEST_F(StreetmapTest, BuildStrictTakesWarningsAsErrors) {
  dir_.Write("streets.txt", kFaulty);
  CommandResult result = Streetmap({"build", "streets.txt", "-o", "town.str", "--strict"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Lines(result.err, "streets.txt", "error"), (std::vector<int>{1, 2, 3, 5})) << result.err;
  EXPECT_EQ(Lines(result.err, "streets.txt", "warning"), std::vector<int>{});
  EXPECT_FALSE(dir_.Exists("town.str"));
  // A clean map passes --strict.
  dir_.Write("clean.txt", kClean);
  result = Streetmap({"build", "clean.txt", "-o", "clean.str", "--strict"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(dir_.Exists("clean.str"));
}

TEST_F(StreetmapTest, BuildRefusesWhatMapgenRefuses) {
  dir_.Write("streets.txt", kRefused);
  CommandResult reference = Mapgen("streets.txt", "", "mapgen.str", false);
  EXPECT_EQ(reference.status, 1);
  CommandResult result = Streetmap({"build", "streets.txt", "-o", "town.str"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Lines(result.err, "streets.txt", "error"), (std::vector<int>{2, 3})) << result.err;
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"streets.txt"}));
}

// 4100 lines in a row from (0, 0), the first 2000 each of a name of its
// own, the rest ditto marks: mapgen keeps the first 1501 lines, up to the
// name limit, and leaves out the 2599 from line 1502 on.
std::string PastTheNameLimit() {
  std::string text;
  for (int i = 0; i < 4100; ++i) {
    text += std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0 3 " +
            (i < 2000 ? "N" + std::to_string(i + 1) : std::string("\"")) + "\n";
  }
  return text;
}

const std::string kPastTheNameLimit =
    "streets.txt:1502:1: error: the reading ends at the 1501-name limit: 2599 lines would not be converted from "
    "this one on: split the map, or build it with --truncate to leave them out\n";

// The two ends of the chain that mapgen keeps.
const std::string kChainEnds =
    "streets.txt:1:1: warning: end point (0, 0) meets no other segment\n"
    "streets.txt:1501:8: warning: end point (1501, 0) meets no other segment\n";

TEST_F(StreetmapTest, CheckTakesLinesPastALimitForAnError) {
  dir_.Write("streets.txt", PastTheNameLimit());
  CommandResult result = Streetmap({"check", "streets.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, kChainEnds + kPastTheNameLimit + "streetmap: 1 error, 2 warnings in streets.txt\n");
  // Past the segment limit: one name and 4099 ditto marks.
  std::string oneName = "0 0 1 0 3 A\n";
  for (int i = 1; i < 4100; ++i) oneName += "0 0 1 0 3 \"\n";
  dir_.Write("streets.txt", oneName);
  result = Streetmap({"check", "streets.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("streets.txt:4002:1: error: the reading ends at the 4001-segment limit: 99 lines would "
                            "not be converted from this one on: split the map, or build it with --truncate to leave "
                            "them out\n"),
            std::string::npos)
      << result.err;
}

TEST_F(StreetmapTest, BuildRefusesLinesPastALimitUnlessTruncateTakesTheCut) {
  dir_.Write("streets.txt", PastTheNameLimit());
  CommandResult refused = Streetmap({"build", "streets.txt", "-o", "town.str"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, kChainEnds + kPastTheNameLimit);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"streets.txt"}));

  CommandResult cut = Streetmap({"build", "streets.txt", "-o", "town.str", "--truncate"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.err, kChainEnds +
                         "streets.txt:1502:1: warning: the reading ends at the 1501-name limit: 2599 lines are not "
                         "converted from this one on\n");
  ASSERT_EQ(Mapgen("streets.txt", "", "mapgen.str", false).status, 0);
  EXPECT_TRUE(dir_.Read("town.str") == dir_.Read("mapgen.str"));
  // 1501 records of 12 bytes behind the header of 100 and the count word.
  EXPECT_EQ(static_cast<uint8_t>(dir_.Read("town.str")[100]) | static_cast<uint8_t>(dir_.Read("town.str")[101]) << 8,
            1500);

  // --strict takes the warning of the cut for an error too.
  CommandResult strict = Streetmap({"build", "streets.txt", "-o", "strict.str", "--truncate", "--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_FALSE(dir_.Exists("strict.str"));
}

// The other commands that read a street text stop at the error, and say
// what to do, as check does.
TEST_F(StreetmapTest, DrawAndExportStopAtLinesPastALimit) {
  dir_.Write("streets.txt", PastTheNameLimit());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"draw", "streets.txt", "-o", "town.png"},
        std::vector<std::string>{"export", "streets.txt", "-o", "town.geojson"}}) {
    CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 1) << arguments[0];
    EXPECT_EQ(result.err, kPastTheNameLimit) << arguments[0];
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"streets.txt"})) << arguments[0];
  }
}

struct InputFailure {
  std::string label;
  std::vector<std::string> arguments;
  std::string message;  // the last line on standard error
};

// A failure report names the case by its label, not by its bytes.
void PrintTo(const InputFailure& c, std::ostream* out) { *out << c.label; }

class InputFailures : public StreetmapTest, public ::testing::WithParamInterface<InputFailure> {};

TEST_P(InputFailures, StatusOneWithTheNameAndTheReasonAndNoOutput) {
  std::filesystem::create_directory(dir_ / "directory");
  dir_.Write("streets.txt", kClean);
  dir_.Write("text.str", kClean);
  MakeDevice(dir_.path(), "zero", Device::zero);
  CommandResult result = Streetmap(GetParam().arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().message + "\n");
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"directory", "streets.txt", "text.str", "zero"}));
}

INSTANTIATE_TEST_SUITE_P(
    Streetmap, InputFailures,
    ::testing::Values(
        InputFailure{"BuildMissingInput", {"build", "none.txt", "-o", "out.str"},
                     "streetmap: none.txt: No such file or directory"},
        InputFailure{"BuildMissingMapInfo", {"build", "streets.txt", "-i", "none.inf", "-o", "out.str"},
                     "streetmap: none.inf: No such file or directory"},
        InputFailure{"BuildDirectoryInput", {"build", "directory", "-o", "out.str"},
                     "streetmap: directory: Is a directory"},
        InputFailure{"DumpMissingInput", {"dump", "none.str", "-o", "out.txt"},
                     "streetmap: none.str: No such file or directory"},
        InputFailure{"DumpNotAStreetFile", {"dump", "text.str", "-o", "out.txt", "-i", "out.inf"},
                     "text.str: error: the file ends inside the header block"},
        InputFailure{"InfoMissingMapInfo", {"info", "streets.txt", "-i", "none.inf"},
                     "streetmap: none.inf: No such file or directory"},
        InputFailure{"CheckMissingInput", {"check", "none.txt"}, "streetmap: none.txt: No such file or directory"},
        InputFailure{"CheckMissingMapInfo", {"check", "streets.txt", "-i", "none.inf"},
                     "streetmap: none.inf: No such file or directory"},
        InputFailure{"CheckEndlessInput", {"check", "zero"}, "streetmap: zero: File too large"}),
    [](const ::testing::TestParamInfo<InputFailure>& info) { return info.param.label; });

}  // namespace
}  // namespace street_test
