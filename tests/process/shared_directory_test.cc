// Two runs of one program in one directory: while the first holds its
// temporary file, the second is refused and leaves that file alone, and
// the first ends as a lone run does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "process/mapdump_support.h"
#include "process/mapgen_support.h"

namespace street_test {
namespace {

using Clock = std::chrono::steady_clock;

// A run whose standard input stays open after the answers given so far, so
// that it waits at the next one; everything it prints is gathered.
class HeldRun {
 public:
  HeldRun(const std::string& program, const std::filesystem::path& directory, const std::string& input) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      ::dup2(fromChild[1], STDERR_FILENO);
      ::close(toChild[0]);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      ::close(fromChild[1]);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::signal(SIGPIPE, SIG_IGN);
    input_ = toChild[1];
    output_ = fromChild[0];
    Give(input);
  }
  ~HeldRun() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
  }

  void Give(const std::string& bytes) {
    if (input_ >= 0 && !bytes.empty()) {
      ASSERT_EQ(::write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
  }
  void EndInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Reads the output until `text` has appeared in it, or a few seconds pass.
  bool WaitFor(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (printed_.find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      ReadSome(output_, printed_, 50);
    }
    return true;
  }
  // Waits for the end, gathering the output and whatever comes from
  // `extra` (a FIFO the run writes); -1 when it does not end in time.
  int Finish(int extra = -1, std::string* extraBytes = nullptr) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      ReadSome(output_, printed_, 20);
      if (extra >= 0) ReadSome(extra, *extraBytes, 20);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        while (ReadSome(output_, printed_, 20)) {
        }
        while (extra >= 0 && ReadSome(extra, *extraBytes, 20)) {
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
    }
    return -1;
  }
  const std::string& output() const { return printed_; }

 private:
  static bool ReadSome(int fd, std::string& into, int timeoutMs) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[65536];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int status_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string printed_;
};

std::string InUse(const std::string& file) {
  return "\n*** Another run is using the temporary file " + file + " in this directory ***";
}

struct SecondRun {
  const char* what;
  std::string answers;
  int status;
  std::string ending;  // what the output ends with
};

TEST(SharedDirectory, ASecondMapgenIsRefusedWhileTheFirstHoldsMapgenTmp) {
  std::string text = "1 2 3 4 5 LONG ROAD | 10 N 20 S 54021\n";
  for (int i = 1; i < 4003; ++i) text += "1 2 3 4 5 \" | " + std::to_string(i) + " N 9 S 54021\n";
  const std::string answers = "s.txt\n\nout.str\ny";

  TempDir lone;
  lone.Write("s.txt", text);
  CommandResult alone = RunProgram(ProgramPath("MAPGEN"), lone.path(), answers + "x");
  ASSERT_EQ(alone.status, 0);

  TempDir dir;
  dir.Write("s.txt", text);
  HeldRun first(ProgramPath("MAPGEN"), dir.path(), answers);
  ASSERT_TRUE(first.WaitFor("strike any key to continue ...")) << first.output();
  const std::string held = dir.Read("mapgen.tmp");
  ASSERT_EQ(held.size(), 20u * 4001);

  const SecondRun seconds[] = {
      {"a whole run", "s.txt\n\nother.str\ny", 1, kAnswerYes + "\nReading streets..." + InUse("mapgen.tmp")},
      {"a quit at the first prompt", "\n", 0, "\nbye!"},
      {"the name check", "s.txt\n\ns.txt\n", 1, "\n* error - input and output files must be different *"},
      {"a missing input", "none.txt\n\nother.str\nn", 1, "*** Read/Write Error on file: none.txt ***"},
  };
  for (const SecondRun& second : seconds) {
    SCOPED_TRACE(second.what);
    CommandResult result = RunProgram(ProgramPath("MAPGEN"), dir.path(), second.answers);
    EXPECT_EQ(result.status, second.status);
    EXPECT_TRUE(result.out.ends_with(second.ending)) << result.out;
    EXPECT_EQ(dir.Read("mapgen.tmp"), held) << "the first run's records are untouched";
    EXPECT_FALSE(dir.Exists("other.str"));
  }

  first.Give("x");
  first.EndInput();
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_TRUE(first.output().ends_with("\nComplete.\nbye!")) << first.output();
  EXPECT_EQ(dir.Read("out.str"), lone.Read("out.str")) << "byte for byte the street file of a lone run";
  EXPECT_EQ(dir.Read("out.str").size(), 304u + 32 * 4001 + 30);
  EXPECT_FALSE(dir.Exists("mapgen.tmp"));
}

TEST(SharedDirectory, ASecondMapdumpIsRefusedWhileTheFirstHoldsMapdumpTmp) {
  const std::string streetFile = SampleParts().Bytes();
  TempDir dir;
  dir.Write("in.str", streetFile);
  // The first run waits at the open of its street text file, a FIFO, until
  // the test reads it; by then it has made mapdump.tmp.
  ASSERT_EQ(::mkfifo((dir / "out.txt").c_str(), 0600), 0);
  HeldRun first(ProgramPath("MAPDUMP"), dir.path(), "in.str\nout.txt\nout.inf\ny");
  first.EndInput();
  // Its console output waits in its buffer; the whole temporary file tells
  // that it has passed the reading.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  struct stat made {};
  while (::stat((dir / "mapdump.tmp").c_str(), &made) != 0 || made.st_size < 60) {
    ASSERT_LT(Clock::now(), deadline) << "no mapdump.tmp";
    ::usleep(10000);
  }
  const std::string held = dir.Read("mapdump.tmp");
  ASSERT_EQ(held.size(), 60u);

  const SecondRun seconds[] = {
      {"a whole run", "in.str\nother.txt\nother.inf\ny", 1, kSampleCounts + InUse("mapdump.tmp")},
      {"a quit at the first prompt", "\n", 0, "\nbye!"},
      {"the name check", "in.str\nin.str\nother.inf\nn", 1, kNamesMustDiffer},
  };
  for (const SecondRun& second : seconds) {
    SCOPED_TRACE(second.what);
    CommandResult result = RunProgram(ProgramPath("MAPDUMP"), dir.path(), second.answers);
    EXPECT_EQ(result.status, second.status);
    EXPECT_TRUE(result.out.ends_with(second.ending)) << result.out;
    EXPECT_EQ(dir.Read("mapdump.tmp"), held) << "the first run's records are untouched";
    EXPECT_FALSE(dir.Exists("other.txt"));
  }

  int fifo = ::open((dir / "out.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  std::string streetText;
  EXPECT_EQ(first.Finish(fifo, &streetText), 0);
  ::close(fifo);
  EXPECT_TRUE(first.output().ends_with("\nComplete.\nbye!")) << first.output();
  EXPECT_EQ(streetText, kSampleTextWithAddresses) << "the street text of a lone run";
  EXPECT_EQ(dir.Read("out.inf"), kSampleMapInfo);
  EXPECT_FALSE(dir.Exists("mapdump.tmp"));
}

}  // namespace
}  // namespace street_test
