// Outputs are written whole or not at all, any number of runs share a
// directory, and an output never replaces an input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "streetmap/random_maps.h"
#include "streetmap/streetmap_fixture.h"
#include "support/device_nodes.h"

namespace street_test {
namespace {

const std::string kOld = "the old output\n";

// The last line on standard error, after the map's warnings.
std::string LastLine(const std::string& text) {
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1)) + "\n";
}

class Outputs : public StreetmapTest {
 protected:
  void SetUp() override { BuildExampleWithMapgen("mapgen.str"); }
  CommandResult Build(const std::string& output, const CommandOptions& options = {}) {
    return Streetmap({"build", "streets.txt", "-i", "mapinfo.txt", "-o", output, "-a"}, options);
  }
  // The directory holds exactly these names (no temporary file left).
  void ExpectFiles(std::vector<std::string> names) {
    names.insert(names.end(), {"mapgen.str", "mapinfo.txt", "streets.txt"});
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir_.List(), names);
  }
};

struct Failure {
  std::string label;
  std::string output;
  std::string message;
};

// A failure report names the case by its label, not by its bytes.
void PrintTo(const Failure& c, std::ostream* out) { *out << c.label; }

class OutputFailures : public Outputs, public ::testing::WithParamInterface<Failure> {};

TEST_P(OutputFailures, StatusOneAndNothingLeft) {
  std::filesystem::create_directory(dir_ / "directory");
  dir_.Write("plain", kOld);
  MakeDevice(dir_.path(), "full", Device::full);
  CommandResult result = Build(GetParam().output);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(LastLine(result.err), "streetmap: " + GetParam().output + ": " + GetParam().message + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "directory"));
  EXPECT_EQ(dir_.Read("plain"), kOld);
  ExpectFiles({"directory", "full", "plain"});
}

INSTANTIATE_TEST_SUITE_P(
    Streetmap, OutputFailures,
    ::testing::Values(Failure{"FullDevice", "full", "No space left on device"},
                      Failure{"Directory", "directory", "Is a directory"},
                      Failure{"InAMissingDirectory", "missing/town.str", "No such file or directory"},
                      Failure{"UnderAFile", "plain/town.str", "Not a directory"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return info.param.label; });

TEST_F(Outputs, FileSizeLimitKeepsTheOldFile) {
  dir_.Write("town.str", kOld);
  CommandOptions options;
  options.fileSizeLimit = 1000;  // the street file is 1780 bytes
  CommandResult result = Build("town.str", options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(LastLine(result.err), "streetmap: town.str: File too large\n");
  EXPECT_EQ(dir_.Read("town.str"), kOld);
  ExpectFiles({"town.str"});
}

TEST_F(Outputs, ARefusedInputKeepsTheOldFile) {
  dir_.Write("town.str", kOld);
  dir_.Write("streets.txt", "1 2 3\n");
  CommandResult result = Build("town.str");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("streets.txt:1:"), std::string::npos) << result.err;
  EXPECT_EQ(dir_.Read("town.str"), kOld);
}

TEST_F(Outputs, ReplacesTheOldFileKeepingItsMode) {
  dir_.Write("town.str", kOld);
  ASSERT_EQ(chmod((dir_ / "town.str").c_str(), 0640), 0);
  ASSERT_EQ(Build("town.str").status, 0);
  EXPECT_EQ(dir_.Read("town.str"), dir_.Read("mapgen.str"));
  struct stat status;
  ASSERT_EQ(stat((dir_ / "town.str").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ExpectFiles({"town.str"});
}

TEST_F(Outputs, ANewFileTakesTheUmask) {
  ASSERT_EQ(Build("town.str").status, 0);
  mode_t mask = umask(0);
  umask(mask);
  struct stat status;
  ASSERT_EQ(stat((dir_ / "town.str").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
}

TEST_F(Outputs, ALinkStaysALink) {
  dir_.Write("target.str", kOld);
  std::filesystem::create_symlink("target.str", dir_ / "link.str");
  ASSERT_EQ(Build("link.str").status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.str"));
  EXPECT_EQ(dir_.Read("target.str"), dir_.Read("mapgen.str"));
  ExpectFiles({"link.str", "target.str"});
}

TEST_F(Outputs, AnInputUnderAnySpellingIsRefused) {
  std::filesystem::create_hard_link(dir_ / "streets.txt", dir_ / "hard.txt");
  std::filesystem::create_symlink("mapinfo.txt", dir_ / "soft.txt");
  std::filesystem::create_directory(dir_ / "sub");
  const std::string streets = dir_.Read("streets.txt");
  const std::string mapInfo = dir_.Read("mapinfo.txt");
  for (const std::string& output : std::vector<std::string>{"streets.txt", "./streets.txt", "sub/../streets.txt", "hard.txt",
                                   (dir_ / "streets.txt").string(), "mapinfo.txt", "soft.txt"}) {
    CommandResult result = Build(output);
    EXPECT_EQ(result.status, 1) << output;
    EXPECT_NE(result.err.find("the output is the input"), std::string::npos) << result.err;
    EXPECT_EQ(dir_.Read("streets.txt"), streets);
    EXPECT_EQ(dir_.Read("mapinfo.txt"), mapInfo);
  }
}

TEST_F(Outputs, DumpRefusesTheSameFileForBothOutputs) {
  CommandResult result = Streetmap({"dump", "mapgen.str", "-o", "back.txt", "-i", "./back.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "streetmap: ./back.txt: named for two outputs\n");
  ExpectFiles({});
}

TEST_F(Outputs, DumpOfBothFilesIsWholeOrNothing) {
  dir_.Write("back.txt", kOld);
  std::filesystem::create_directory(dir_ / "back.inf");
  CommandResult result = Streetmap({"dump", "mapgen.str", "-o", "back.txt", "-i", "back.inf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "streetmap: back.inf: Is a directory\n");
  EXPECT_EQ(dir_.Read("back.txt"), kOld);
  ExpectFiles({"back.inf", "back.txt"});
}

TEST_F(Outputs, DumpToAFullStandardOutput) {
  CommandOptions options;
  options.standardOutput = MakeDevice(dir_.path(), "full", Device::full).string();
  CommandResult result = Streetmap({"dump", "mapgen.str"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "streetmap: standard output: No space left on device\n");
}

// Eight maps built at once in one directory, as make -j8 runs them: each
// street file is whole and the one mapgen writes.
TEST_F(Outputs, MakeWithEightJobsInOneDirectory) {
  std::mt19937 random(8);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    TempDir alone;
    alone.Write("streets.txt", RandomStreetText(random, 200 + static_cast<int>(random() % 400)));
    alone.Write("mapinfo.txt", RandomMapInfo(random));
    CommandOptions answers;
    answers.input = "streets.txt\nmapinfo.txt\nout.str\ny";
    ASSERT_EQ(RunCommand(MapgenPath(), {}, alone.path(), answers).status, 0);
    expected.push_back(alone.Read("out.str"));
    dir_.Write("town" + std::to_string(i) + ".txt", alone.Read("streets.txt"));
    dir_.Write("town" + std::to_string(i) + ".inf", alone.Read("mapinfo.txt"));
  }
  dir_.Write("Makefile",
             "MAPS := $(patsubst %.txt,%.str,$(wildcard town*.txt))\n"
             "all: $(MAPS)\n"
             "%.str: %.txt %.inf\n"
             "\t$(STREETMAP) build $< -i $*.inf -o $@ -a\n");
  CommandResult result =
      RunCommand("/usr/bin/make", {"-j8", "--no-print-directory", "STREETMAP=" + StreetmapPath()}, dir_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(dir_.Read("town" + std::to_string(i) + ".str") == expected[i]) << "map " << i;
  }
  EXPECT_EQ(dir_.List().size(), 3u + 1u + 3u * 8u);  // the example's three, the Makefile, 8 x (txt, inf, str)
}

}  // namespace
}  // namespace street_test

namespace street_test {
namespace {

// Whether the process holds a file of `directory` open that has no name
// (a new output on its way, made with O_TMPFILE).
bool HoldsAnUnnamedFile(pid_t pid, const std::filesystem::path& directory) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(directory.string() + "/", 0) == 0 && target.ends_with(" (deleted)")) return true;
  }
  return false;
}

// A run ended by a signal, even SIGKILL, while its outputs are on their
// way leaves nothing behind and the old output as it was. The map
// information goes to a FIFO that nobody reads, so the run waits there with
// the street text already written into its file with no name.
TEST_F(Outputs, ASignalLeavesNoTemporaryFile) {
  // The run's standard input and errors: a null device of the test's own,
  // outside the directory of the run.
  TempDir streams;
  const std::filesystem::path device = MakeDevice(streams.path(), "null", Device::null);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    dir_.Write("back.txt", kOld);
    ASSERT_EQ(mkfifo((dir_ / "info.fifo").c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      int null = open(device.c_str(), O_RDWR);
      dup2(null, 0);
      dup2(null, 2);
      const std::string program = StreetmapPath();
      execl(program.c_str(), program.c_str(), "dump", "mapgen.str", "-o", "back.txt", "-i", "info.fifo",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 1000 && !HoldsAnUnnamedFile(pid, dir_.path()); ++i) usleep(5000);
    EXPECT_TRUE(HoldsAnUnnamedFile(pid, dir_.path())) << "signal " << signalNumber;
    ExpectFiles({"back.txt", "info.fifo"});
    kill(pid, signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    ExpectFiles({"back.txt", "info.fifo"});
    EXPECT_EQ(dir_.Read("back.txt"), kOld);
    std::filesystem::remove(dir_ / "info.fifo");
  }
}

}  // namespace
}  // namespace street_test
