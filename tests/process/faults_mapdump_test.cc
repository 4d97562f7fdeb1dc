// mapdump under faults: a disk that fills up at each of its writes (the
// address records copied into "mapdump.tmp", the street text, the map
// information), outputs that cannot be created, and a "mapdump.tmp" left
// by an earlier run. Each run must print the failure's own message and
// status, leave the input street file as it was, leave no "mapdump.tmp",
// and never report a run that did not write both files whole as complete.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "process/mapdump_support.h"
#include "support/device_nodes.h"
#include "support/street_file_builder.h"

namespace street_test {
namespace {

std::string InputStreetFile(bool withTail) { return SmallMapParts(withTail).Bytes(); }

// The two text files, column by column: "%5d" coordinates in line order,
// the six-character class column, the name or the ditto mark, the address
// part when asked for and present, CR LF.
const std::string kTextWithAddresses =
    "    1     2     3     4     5a MAIN ST | 100 N 198 S 54021 \r\n"
    "    5     6     7     8     5a \" | 200 N 298 S 54021 \r\n"
    "    9    10    11    12     7  OAK AVE\r\n";
const std::string kTextWithout =
    "    1     2     3     4     5a MAIN ST\r\n"
    "    5     6     7     8     5a \"\r\n"
    "    9    10    11    12     7  OAK AVE\r\n";
const std::string kMapInfo =
    "Lakeside\r\n"
    "1.25   (mileage scale) \r\n"
    "-3000 3000  (boundaries) \r\n"
    "0.31   (travel cost  $/mile) \r\n"
    "27.50   (mileage   mi/gal)\r\n"
    "55.00 30.00 25.00  (speed: Highway, surface street, other) \r\n";

const std::string kReading =
    "\nReading streets...\nStreet File Version 2.0\nStreet segments: 3\nUnique street names: 2"
    "\nCreating a temporary file...";
const std::string kCopyRefused = "Can't create street temporary file or not enough disk space.";
const std::string kWriting = "\nWriting streets...";
const std::string kInfoFailed = "*** Problem writing inf file ***bye!";
const std::string kDone = "\nComplete.\nbye!";

class MapdumpFaults : public MapdumpTest {
 protected:
  void SetUp() override { dir_.Write("in.str", InputStreetFile(true)); }
  CommandResult Run(const std::string& input, int64_t fileSizeLimit = -1) {
    CommandOptions options;
    options.fileSizeLimit = fileSizeLimit;
    return MapdumpTest::Run(input, options);
  }
  // What the run printed from "Reading streets..." on.
  static std::string FromReading(const CommandResult& result) {
    std::size_t at = result.out.find("\nReading streets...");
    return at == std::string::npos ? "<not reading>" : result.out.substr(at);
  }
  void ExpectInputKept(const std::string& context, bool withTail = true) {
    EXPECT_EQ(dir_.Read("in.str"), InputStreetFile(withTail)) << context;
    EXPECT_FALSE(dir_.Exists("mapdump.tmp")) << context;
  }
};

TEST_F(MapdumpFaults, TheExpectedTextsAreWhatAFaultFreeRunWrites) {
  for (char key : {'y', 'n'}) {
    CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", key));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(FromReading(result), kReading + kWriting + kDone);
    EXPECT_EQ(dir_.Read("out.txt"), key == 'y' ? kTextWithAddresses : kTextWithout);
    EXPECT_EQ(dir_.Read("out.inf"), kMapInfo);
    ExpectInputKept(std::string(1, key));
  }
}

// The street text reaches the disk in one write when its file is closed;
// a limit anywhere in it leaves the bytes before the limit, the read error
// and status 1, and no map information file. "mapdump.tmp" (60 bytes)
// fits under every limit from 60 on; below that its copy is refused too,
// which the run reports and survives, and then the street text fails.
TEST_F(MapdumpFaults, ADiskThatFillsUpWhileTheStreetTextIsWritten) {
  struct Case {
    int64_t limit;
    char key;
    std::string console;
  };
  const std::string text = kReading + kWriting + ReadError("out.txt");
  const Case cases[] = {
      {60, 'y', text},
      {61, 'y', text},
      {100, 'y', text},
      {static_cast<int64_t>(kTextWithAddresses.size()) - 1, 'y', text},
      {0, 'n', kReading + kCopyRefused + kWriting + ReadError("out.txt")},
      {59, 'n', kReading + kCopyRefused + kWriting + ReadError("out.txt")},
      {static_cast<int64_t>(kTextWithout.size()) - 1, 'n', text},
  };
  for (const Case& c : cases) {
    const std::string context = "limit " + std::to_string(c.limit) + " key " + c.key;
    CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", c.key), c.limit);
    EXPECT_EQ(result.status, 1) << context;
    EXPECT_EQ(FromReading(result), c.console) << context;
    const std::string& whole = c.key == 'y' ? kTextWithAddresses : kTextWithout;
    EXPECT_EQ(dir_.Read("out.txt"), whole.substr(0, static_cast<std::size_t>(c.limit))) << context;
    ExpectInputKept(context);
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.str", "out.txt"})) << context;
  }
}

// The map information file goes last, after the street text is whole: a
// limit in it leaves the street text complete, the map information cut at
// the limit, its own message and status 1.
TEST_F(MapdumpFaults, ADiskThatFillsUpWhileTheMapInformationIsWritten) {
  const int64_t text = static_cast<int64_t>(kTextWithAddresses.size());
  for (int64_t limit : {text, text + 10, static_cast<int64_t>(kMapInfo.size()) - 1}) {
    const std::string context = "limit " + std::to_string(limit);
    ASSERT_LT(limit, static_cast<int64_t>(kMapInfo.size()));
    CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'), limit);
    EXPECT_EQ(result.status, 1) << context;
    EXPECT_EQ(FromReading(result), kReading + kWriting + kInfoFailed) << context;
    EXPECT_EQ(dir_.Read("out.txt"), kTextWithAddresses) << context;
    EXPECT_EQ(dir_.Read("out.inf"), kMapInfo.substr(0, static_cast<std::size_t>(limit))) << context;
    ExpectInputKept(context);
  }
}

TEST_F(MapdumpFaults, AMapInformationFileThatCannotBeCreated) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_ / "adir"));
  for (const std::string name : {"no/such/dir/out.inf", "adir"}) {
    CommandResult result = Run(Answers("in.str", "out.txt", name, 'y'));
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(FromReading(result), kReading + kWriting + ReadError(name)) << name;
    EXPECT_EQ(dir_.Read("out.txt"), kTextWithAddresses) << name;
    ExpectInputKept(name);
    EXPECT_EQ(dir_.List(), (std::vector<std::string>{"adir", "in.str", "out.txt"})) << name;
    std::filesystem::remove(dir_ / "out.txt");
  }
}

// /proc takes no new file, not even from root: a directory that cannot be
// written. As the place of either text file it fails that file's create;
// as the working directory it leaves no room for "mapdump.tmp": the copy is
// refused, then the street text writer finds no address file and ends the
// run, leaving its output created and empty.
TEST_F(MapdumpFaults, ADirectoryWhereNoFileCanBeMade) {
  CommandResult text = Run(Answers("in.str", "/proc/streetmap-test.txt", "out.inf", 'y'));
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(FromReading(text), kReading + kWriting + ReadError("/proc/streetmap-test.txt"));
  ExpectInputKept("street text in /proc");
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"in.str"});

  CommandResult info = Run(Answers("in.str", "out.txt", "/proc/streetmap-test.inf", 'y'));
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(FromReading(info), kReading + kWriting + ReadError("/proc/streetmap-test.inf"));
  EXPECT_EQ(dir_.Read("out.txt"), kTextWithAddresses);
  ExpectInputKept("map information in /proc");
  std::filesystem::remove(dir_ / "out.txt");

  const std::string in = (dir_ / "in.str").string();
  const std::string out = (dir_ / "out.txt").string(), inf = (dir_ / "out.inf").string();
  CommandResult temporary = RunProgram(ProgramPath("MAPDUMP"), "/proc", Answers(in, out, inf, 'y'));
  EXPECT_EQ(temporary.status, 1);
  EXPECT_EQ(FromReading(temporary), kReading + kCopyRefused + kWriting +
                                        "*** Can't write temporary file or not enough disk space ***");
  EXPECT_EQ(temporary.out.find("\nComplete."), std::string::npos);
  EXPECT_EQ(dir_.Read("out.txt"), "");
  ExpectInputKept("working directory /proc");
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.str", "out.txt"}));
}

// A "mapdump.tmp" of 100 records full of address information, left by an
// earlier run: whatever way the run ends it is gone afterwards, and none of
// its records reaches a street text, not even for an input without address
// records of its own.
TEST_F(MapdumpFaults, AStaleTemporaryFileOnEveryWayOut) {
  StreetFileParts foreign;
  foreign.header = "Street Atlas Version 3.0";
  dir_.Write("foreign.str", foreign.Bytes());
  dir_.Write("plain.str", InputStreetFile(false));
  MakeDevice(dir_.path(), "full", Device::full);
  struct Case {
    std::string answers;
    int status;
    std::string text;  // the street text left, "-" for none
  };
  const Case cases[] = {
      {"\n", 0, "-"},
      {Answers("in.str", "in.str", "out.inf", 'y'), 1, "-"},
      {Answers("missing.str", "out.txt", "out.inf", 'y'), 1, "-"},
      {Answers("foreign.str", "out.txt", "out.inf", 'y'), 1, "-"},
      {Answers("in.str", "full", "out.inf", 'y'), 1, "-"},
      {Answers("in.str", "out.txt", "full", 'y'), 1, kTextWithAddresses},
      {Answers("plain.str", "out.txt", "out.inf", 'y'), 0, kTextWithout},
      {Answers("in.str", "out.txt", "out.inf", 'y'), 0, kTextWithAddresses},
  };
  for (const Case& c : cases) {
    dir_.Write("mapdump.tmp", std::string(2000, 'J'));
    CommandResult result = Run(c.answers);
    EXPECT_EQ(result.status, c.status) << c.answers;
    const bool complete = result.out.find("\nComplete.") != std::string::npos;
    EXPECT_EQ(complete, c.status == 0 && c.text != "-") << c.answers;
    ExpectInputKept(c.answers);
    EXPECT_EQ(dir_.Read("plain.str"), InputStreetFile(false));
    EXPECT_EQ(dir_.Read("foreign.str"), foreign.Bytes());
    if (c.text == "-") {
      EXPECT_FALSE(dir_.Exists("out.txt")) << c.answers;
    } else {
      EXPECT_EQ(dir_.Read("out.txt"), c.text) << c.answers;
      EXPECT_EQ(c.status == 0, dir_.Exists("out.inf")) << c.answers;
    }
    std::filesystem::remove(dir_ / "out.txt");
    std::filesystem::remove(dir_ / "out.inf");
  }
}

// A stale "mapdump.tmp" that is a link to another file is removed and made
// anew, never written through: the other file keeps its bytes.
TEST_F(MapdumpFaults, AStaleTemporaryLinkIsNotFollowed) {
  dir_.Write("precious.txt", "keep me");
  ASSERT_EQ(::symlink("precious.txt", (dir_ / "mapdump.tmp").c_str()), 0);
  CommandResult result = Run(Answers("in.str", "out.txt", "out.inf", 'y'));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir_.Read("out.txt"), kTextWithAddresses);
  EXPECT_EQ(dir_.Read("precious.txt"), "keep me");
  ExpectInputKept("link");
}

// Console answers of any bytes (but '/', so that every name stays in the
// test's directory), mixed with the names of the real files: every run
// ends with status 0 or 1, never by a signal, and leaves the input as it
// was and no temporary file.
TEST_F(MapdumpFaults, AnyConsoleAnswers) {
  std::mt19937 random(7002);
  // For each answer, the names it may take besides random bytes: the
  // input, the street text, the map information.
  const std::vector<std::vector<std::string>> choices = {
      {"in.str", "./in.str", "", "mapdump.tmp"},
      {"out.txt", "in.str", "./in.str", "", "mapdump.tmp"},
      {"out.inf", "out.txt", "in.str", "", "mapdump.tmp"},
  };
  for (int run = 0; run < 200; ++run) {
    for (const std::string& name : dir_.List()) std::filesystem::remove_all(dir_ / name);
    SetUp();
    CommandResult result = Run(RandomAnswers(random, choices));
    const std::string context = "run " + std::to_string(run);
    EXPECT_TRUE(result.status == 0 || result.status == 1) << context << " status " << result.status;
    ExpectInputKept(context);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace street_test
