// mapgen under faults: a disk that fills up at each of its writes, a
// temporary file that cannot be written, a directory where a file is
// expected, and a "mapgen.tmp" left by an earlier run. Each run must print
// the failure's own message and status, leave the input files as they
// were, leave no "mapgen.tmp", and never report a street file that is not
// whole as complete.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mapgen_support.h"
#include "support/device_nodes.h"
#include "support/street_file_builder.h"

namespace street_test {
namespace {

const std::string kStreetText =
    "1 2 3 4 5a MAIN ST | 100 N 198 S 54021\n"
    "5 6 7 8 5a \" | 200 N 298 S 54021\n"
    "9 10 11 12 7 OAK AVE\n";
const std::string kMapInfo = "Lakeside\n1.25\n-3000 3000\n0.31\n27.5\n55 30 25\n";
const std::string kReadError = "*** Read/Write Error on file: out.str ***";
const std::string kTempMessage = "*** Can't write temporary file or not enough disk space ***";
const std::string kReading = "\nReading streets...";
const std::string kWriting = "\nReading inf file...\nWriting streets...";
const std::string kCounts = "\nStreet Segments: 3\nUnique Street Names: 2";

std::string ExpectedStreetFile(bool withTail) { return SmallMapParts(withTail).Bytes(); }

class MapgenFaults : public MapgenTest {
 protected:
  void SetUp() override {
    dir_.Write("s.txt", kStreetText);
    dir_.Write("info.txt", kMapInfo);
  }
  // What every run must leave, whatever its end: the inputs unchanged and
  // no temporary file.
  void ExpectInputsKept(const std::string& context) {
    EXPECT_EQ(dir_.Read("s.txt"), kStreetText) << context;
    EXPECT_EQ(dir_.Read("info.txt"), kMapInfo) << context;
    EXPECT_FALSE(dir_.Exists("mapgen.tmp")) << context;
  }
  static bool ReportsComplete(const CommandResult& result) {
    return result.out.find("\nComplete.") != std::string::npos;
  }
};

TEST_F(MapgenFaults, TheExpectedStreetFileIsWhatAFaultFreeRunWrites) {
  for (bool yes : {false, true}) {
    CommandResult result = Run(std::string("s.txt\ninfo.txt\nout.str\n") + (yes ? "y" : "n"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir_.Read("out.str"), ExpectedStreetFile(yes));
    ExpectInputsKept(yes ? "y" : "n");
  }
}

// The street file is 400 bytes: header 0-99, segment count 100-101,
// records 102-137, name count 138-139, names 140-199, title 200-299,
// parameters 300-399. A limit anywhere in it fails that write: the counts
// printed so far, the read error, status 1, and the bytes before the limit
// left as an incomplete street file, never a complete one.
TEST_F(MapgenFaults, ADiskThatFillsUpInEachBlockOfTheStreetFile) {
  const std::string full = ExpectedStreetFile(false);
  ASSERT_EQ(full.size(), 400u);
  struct Case {
    int64_t limit;
    std::string counts;
  };
  const Case cases[] = {
      {0, ""},
      {57, ""},
      {100, ""},
      {101, ""},
      {102, "\nStreet Segments: 3"},
      {125, "\nStreet Segments: 3"},
      {138, "\nStreet Segments: 3"},
      {140, kCounts},
      {170, kCounts},
      {200, kCounts},
      {299, kCounts},
      {300, kCounts},
      {399, kCounts},
  };
  for (const Case& c : cases) {
    const std::string context = "limit " + std::to_string(c.limit);
    CommandOptions options;
    options.fileSizeLimit = c.limit;
    CommandResult result = Run("s.txt\ninfo.txt\nout.str\nn", options);
    EXPECT_EQ(result.status, 1) << context;
    EXPECT_EQ(AfterQuestion(result), kAnswerNo + kReading + kWriting + c.counts + kReadError) << context;
    EXPECT_FALSE(ReportsComplete(result)) << context;
    EXPECT_EQ(dir_.Read("out.str"), full.substr(0, static_cast<std::size_t>(c.limit))) << context;
    ExpectInputsKept(context);
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"info.txt", "out.str", "s.txt"})) << context;
  }
}

// The address records go behind the 400 bytes in one copy. A limit at the
// first or the last byte of the copy refuses it: the street file is cut
// back to its 400 whole bytes, the run says so and ends normally, and
// "Writing complete." is not printed.
TEST_F(MapgenFaults, ADiskThatFillsUpWhileTheAddressRecordsAreAppended) {
  for (int64_t limit : {400, 410, 459}) {
    const std::string context = "limit " + std::to_string(limit);
    CommandOptions options;
    options.fileSizeLimit = limit;
    CommandResult result = Run("s.txt\ninfo.txt\nout.str\ny", options);
    EXPECT_EQ(result.status, 0) << context;
    EXPECT_EQ(AfterQuestion(result), kAnswerYes + kReading + kWriting + kCounts +
                                         "\nWriting address information."
                                         "\n*** Problem writing address information. ***"
                                         "\nComplete.\nbye!")
        << context;
    EXPECT_EQ(dir_.Read("out.str"), ExpectedStreetFile(false)) << context;
    ExpectInputsKept(context);
  }
  CommandOptions exact;
  exact.fileSizeLimit = 460;
  CommandResult whole = Run("s.txt\ninfo.txt\nout.str\ny", exact);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(dir_.Read("out.str"), ExpectedStreetFile(true));
}

// 2000 segments make 40000 bytes of address records, more than one
// transfer buffer, so the disk fills up while the street text is still
// being read. With address information wanted that ends the run before any
// street file exists; without it the failure does not matter and the
// street file (24334 bytes) is whole.
TEST_F(MapgenFaults, ADiskThatFillsUpWhileTheAddressRecordsAreGathered) {
  std::string text = "1 2 3 4 5 ROAD | 1 N 2 S 3\n";
  for (int i = 1; i < 2000; ++i) text += "1 2 3 4 5 \" | 1 N 2 S 3\n";
  dir_.Write("s.txt", text);
  CommandOptions options;
  options.fileSizeLimit = 30000;
  CommandResult wanted = Run("s.txt\n\nout.str\ny", options);
  EXPECT_EQ(wanted.status, 1);
  EXPECT_EQ(AfterQuestion(wanted), kAnswerYes + kReading + kTempMessage);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"info.txt", "s.txt"}));

  CommandResult unwanted = Run("s.txt\n\nout.str\nn", options);
  EXPECT_EQ(unwanted.status, 0);
  EXPECT_EQ(AfterQuestion(unwanted), kAnswerNo + kReading + kWriting +
                                         "\nStreet Segments: 2000\nUnique Street Names: 1"
                                         "\nWriting complete.\nComplete.\nbye!");
  EXPECT_EQ(dir_.Read("out.str").size(), 304u + 12 * 2000 + 30);
  EXPECT_EQ(dir_.Read("s.txt"), text);
  EXPECT_FALSE(dir_.Exists("mapgen.tmp"));
}

// A stale "mapgen.tmp" that is a link to another file is removed and made
// anew, never written through: the other file keeps its bytes, whether the
// link points to a file or to a device that takes no byte.
TEST_F(MapgenFaults, AStaleTemporaryLinkIsNotFollowed) {
  dir_.Write("precious.txt", "keep me");
  MakeDevice(dir_.path(), "full", Device::full);
  for (const char* target : {"precious.txt", "full"}) {
    ASSERT_EQ(::symlink(target, (dir_ / "mapgen.tmp").c_str()), 0);
    CommandResult result = Run("s.txt\ninfo.txt\nout.str\ny");
    EXPECT_EQ(result.status, 0) << target;
    EXPECT_EQ(dir_.Read("out.str"), ExpectedStreetFile(true)) << target;
    EXPECT_EQ(dir_.Read("precious.txt"), "keep me") << target;
    ExpectInputsKept(target);
  }
}

// /proc takes no new file, not even from root: a directory that cannot be
// written. As the place of the street file it fails the create; as the
// working directory it leaves no room for "mapgen.tmp".
TEST_F(MapgenFaults, ADirectoryWhereNoFileCanBeMade) {
  CommandResult output = Run("s.txt\ninfo.txt\n/proc/streetmap-test.str\ny");
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(AfterQuestion(output), kAnswerYes + kReading + kWriting + "*** Read/Write Error on file: /proc/streetmap-test.str ***");
  EXPECT_FALSE(ReportsComplete(output));
  ExpectInputsKept("output in /proc");

  const std::string s = (dir_ / "s.txt").string(), out = (dir_ / "out.str").string();
  CommandResult temporary = RunProgram(ProgramPath("MAPGEN"), "/proc", s + "\n\n" + out + "\ny");
  EXPECT_EQ(temporary.status, 1);
  EXPECT_EQ(AfterQuestion(temporary), kAnswerYes + kReading + kTempMessage);
  ExpectInputsKept("working directory /proc");
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"info.txt", "s.txt"}));
}

// A directory given as the map information file opens but cannot be read:
// every line's read fails, so every value takes its default, silently.
TEST_F(MapgenFaults, AMapInformationNameThatIsADirectory) {
  ASSERT_EQ(::mkdir((dir_ / "adir").c_str(), 0755), 0);
  CommandResult result = Run("s.txt\nadir\nout.str\nn");
  EXPECT_EQ(result.status, 0);
  const std::string file = dir_.Read("out.str");
  ASSERT_EQ(file.size(), 400u);
  EXPECT_EQ(file.substr(200, 100), Block("  "));
  EXPECT_EQ(file.substr(300, 100), Block(kDefaultParameterText));
  ExpectInputsKept("adir");
}

// A "mapgen.tmp" of 100 foreign records left by an earlier run: whatever
// way the run ends, it is gone afterwards and none of its bytes reaches a
// street file.
TEST_F(MapgenFaults, AStaleTemporaryFileOnEveryWayOut) {
  struct Case {
    std::string answers;
    int status;
    bool streetFile;  // a whole street file is left
  };
  const Case cases[] = {
      {"\n", 0, false},                                  // quit at the first prompt
      {std::string(100, 'x') + "\n", 1, false},           // an answer too long
      {"s.txt\n\ns.txt\ny", 1, false},                    // the name check
      {"none.txt\n\nout.str\ny", 1, false},               // a street text file that is not there
      {"bad.txt\n\nout.str\ny", 1, false},                // a refused line
      {"s.txt\ninfo.txt\nfull\ny", 1, false},             // a full disk
      {"s.txt\ninfo.txt\nout.str\nn", 0, true},
      {"s.txt\ninfo.txt\nout.str\ny", 0, true},
  };
  dir_.Write("bad.txt", "1 2 3 4 5 A\n1 2 3\n");
  MakeDevice(dir_.path(), "full", Device::full);
  for (const Case& c : cases) {
    dir_.Write("mapgen.tmp", std::string(2000, 'J'));
    CommandResult result = Run(c.answers);
    EXPECT_EQ(result.status, c.status) << c.answers;
    EXPECT_EQ(ReportsComplete(result), c.streetFile) << c.answers;
    ExpectInputsKept(c.answers);
    EXPECT_EQ(dir_.Read("bad.txt"), "1 2 3 4 5 A\n1 2 3\n");
    if (c.streetFile) {
      EXPECT_EQ(dir_.Read("out.str"), ExpectedStreetFile(c.answers.back() == 'y')) << c.answers;
      std::filesystem::remove(dir_ / "out.str");
    } else {
      EXPECT_FALSE(dir_.Exists("out.str")) << c.answers;
    }
  }
}

// Console answers of any bytes (but '/', so that every name stays in the
// test's directory), mixed with the names of the real files: every run
// ends with status 0 or 1, never by a signal, and leaves its inputs as
// they were and no temporary file.
TEST_F(MapgenFaults, AnyConsoleAnswers) {
  std::mt19937 random(7001);
  // For each answer, the names it may take besides random bytes: the
  // street text, the map information, the output. A file that the run does
  // not read may be replaced, so no existing file but an input is named as
  // the output.
  const std::vector<std::vector<std::string>> choices = {
      {"s.txt", "./s.txt", "", "mapgen.tmp"},
      {"info.txt", "", "mapgen.tmp"},
      {"out.str", "s.txt", "./s.txt", "mapgen.tmp"},
  };
  for (int run = 0; run < 200; ++run) {
    for (const std::string& name : dir_.List()) std::filesystem::remove_all(dir_ / name);
    SetUp();
    CommandResult result = Run(RandomAnswers(random, choices));
    const std::string context = "run " + std::to_string(run);
    EXPECT_TRUE(result.status == 0 || result.status == 1) << context << " status " << result.status;
    ExpectInputsKept(context);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace street_test
