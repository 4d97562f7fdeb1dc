#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/process_runner.h"
#include "support/street_file_builder.h"

namespace street_test {
namespace {

// A program on the slave side of a fresh pseudo-terminal.
class Terminal {
 public:
  // A terminal of `rows` rows and 80 columns; of no known size for 0. The
  // program gets `argument` when one is given.
  Terminal(const std::string& program, const std::filesystem::path& directory, int rows = 0,
           const char* argument = nullptr) {
    struct winsize size = {static_cast<unsigned short>(rows), 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, rows > 0 ? &size : nullptr);
    if (pid_ == 0) {
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads until `text` has appeared in the output, or a few seconds pass.
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
      }
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }
  void Type(const std::string& keys) {
    ssize_t put = ::write(master_, keys.data(), keys.size());
    ASSERT_EQ(put, static_cast<ssize_t>(keys.size()));
  }
  // Waits for the program to end; -1 when it does not.
  int Finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      ReadSome(50);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        while (ReadSome(50)) {
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }
  // The terminal's settings now, as the program left them.
  struct termios Settings() const {
    struct termios settings {};
    ::tcgetattr(master_, &settings);
    return settings;
  }
  // Waits until the terminal takes single keys, with echo or without.
  bool WaitForSingleKeys(bool echo) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      struct termios settings = Settings();
      if ((settings.c_lflag & ICANON) == 0 && ((settings.c_lflag & ECHO) != 0) == echo) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      ReadSome(10);
    }
  }

 private:
  bool ReadSome(int timeoutMs) {
    struct pollfd ready = {master_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

TEST(Terminal, TheAddressAnswerIsOneKeyEchoedByTheTerminal) {
  TempDir dir;
  dir.Write("s.txt", "1 2 3 4 5 A | 1 N 2 S 3\n");
  Terminal terminal(ProgramPath("MAPGEN"), dir.path());
  ASSERT_TRUE(terminal.WaitFor("Input street text filename: "));
  terminal.Type("s.txt\r");
  ASSERT_TRUE(terminal.WaitFor("(or press RETURN for default uncalibrated values):"));
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitFor("Output filename: "));
  terminal.Type("out.str\r");
  ASSERT_TRUE(terminal.WaitFor("included in the output? "));
  terminal.Type("y");  // no Enter
  ASSERT_TRUE(terminal.WaitFor("y\r\n[YES] - address/zip code information will be included."));
  EXPECT_EQ(terminal.Finish(), 0);
  EXPECT_EQ(dir.Read("out.str").size(), 366u);
}

TEST(Terminal, TheLimitMessageAndTheKeyWaitUseCursorAddressing) {
  TempDir dir;
  std::string text = "1 2 3 4 5 A\n";
  for (int i = 0; i < 4001; ++i) text += "1 2 3 4 5 \"\n";
  dir.Write("s.txt", text);
  Terminal terminal(ProgramPath("MAPGEN"), dir.path());
  ASSERT_TRUE(terminal.WaitFor("Input street text filename: "));
  terminal.Type("s.txt\r\rout.str\rn");
  ASSERT_TRUE(terminal.WaitFor("\x1b[23;2H*** Maximum streets limited to 4001"));
  ASSERT_TRUE(terminal.WaitFor("\x1b[25;1Hstrike any key to continue ..."));
  terminal.Type("\x1b[15~");  // F5: the whole sequence is one key
  EXPECT_EQ(terminal.Finish(), 0);
  EXPECT_EQ(terminal.output().find("[15~"), std::string::npos) << "the key is not echoed";
  EXPECT_NE(terminal.output().find("Complete.\r\nbye!"), std::string::npos);
}

TEST(Terminal, AFunctionKeyEndsTheWaitAndLeavesNothingForTheNextAnswer) {
  TempDir dir;
  Terminal terminal(ProgramPath("CONSOLE_PROBE"), dir.path());
  ASSERT_TRUE(terminal.WaitFor("strike any key to continue ..."));
  terminal.Type("\x1bOP");  // F1
  ASSERT_TRUE(terminal.WaitFor("[wait key 27, settings restored]"));
  ASSERT_TRUE(terminal.WaitFor("line: "));
  terminal.Type("abc\r");
  ASSERT_TRUE(terminal.WaitFor("[line 'abc']"));
  ASSERT_TRUE(terminal.WaitFor("key: "));
  terminal.Type("n");
  ASSERT_TRUE(terminal.WaitFor("[key 110, settings restored]"));
  EXPECT_EQ(terminal.Finish(), 0);

  Terminal letter(ProgramPath("CONSOLE_PROBE"), dir.path());
  ASSERT_TRUE(letter.WaitFor("strike any key to continue ..."));
  letter.Type("q");
  ASSERT_TRUE(letter.WaitFor("[wait key 113, settings restored]"));
  letter.Type("\x1b[1;5A\r");  // a cursor key typed into a line stays there
  ASSERT_TRUE(letter.WaitFor("[line '\x1b[1;5A']"));
  letter.Type("Y");
  ASSERT_TRUE(letter.WaitFor("[key 89, settings restored]"));
  EXPECT_EQ(letter.Finish(), 0);
}

// Both limit messages stand two rows above the bottom line of the screen,
// the key wait on it; each line is cleared around the text. A terminal that
// does not tell its size counts as 25 rows.
TEST(Terminal, TheLimitMessagesAreCountedFromTheBottomOfTheScreen) {
  std::string segments = "1 2 3 4 5 A\n";
  for (int i = 0; i < 4002; ++i) segments += "1 2 3 4 5 \"\n";
  std::string names;
  for (int i = 0; i < 1502; ++i) names += "1 2 3 4 5 N" + std::to_string(i) + "\n";
  const struct {
    int rows;
    std::string text;
    std::string message;
  } cases[] = {
      {25, segments, "*** Maximum streets limited to 4001"},
      {50, segments, "*** Maximum streets limited to 4001"},
      {0, segments, "*** Maximum streets limited to 4001"},
      {25, names, "*** Maximum street names limited to 1501"},
      {50, names, "*** Maximum street names limited to 1501"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows: " + c.message);
    TempDir dir;
    dir.Write("s.txt", c.text);
    Terminal terminal(ProgramPath("MAPGEN"), dir.path(), c.rows);
    ASSERT_TRUE(terminal.WaitFor("Input street text filename: "));
    terminal.Type("s.txt\r\rout.str\rn");
    const std::string line = std::to_string((c.rows > 0 ? c.rows : 25) - 2);
    const std::string bottom = std::to_string(c.rows > 0 ? c.rows : 25);
    ASSERT_TRUE(terminal.WaitFor("\x1b[" + line + ";1H\x1b[K\x1b[" + line + ";2H" + c.message + "\x1b[K"));
    ASSERT_TRUE(terminal.WaitFor("\x1b[" + bottom + ";1Hstrike any key to continue ...\x1b[K"));
    terminal.Type("q");
    EXPECT_EQ(terminal.Finish(), 0);
    EXPECT_NE(terminal.output().find("Complete.\r\nbye!"), std::string::npos);
  }
}

// Bytes from a file or an answer are shown, never obeyed: each control
// character in the form cat -v gives it. The program's own texts and line
// ends stay as they are.
TEST(Terminal, ControlCharactersFromFilesAndAnswersAreShown) {
  const struct {
    const char* what;
    std::string program;
    std::string header;  // of the street file in.str, for mapdump
    std::string text;    // of s.txt, for mapgen
    std::string answers;
    std::string shown;
    int status;
  } cases[] = {
      {"a header", "MAPDUMP", "Street File Version 2.0 \x1b]0;owned\x07\x1b[2J\x9b\x7f\tend", "",
       "in.str\rout.txt\rout.inf\rn",
       "\r\nStreet File Version 2.0 ^[]0;owned^G^[[2JM-^[^?\tend\r\nStreet segments: 1", 0},
      {"a version word", "MAPDUMP", "Street File Version \x1b[2J", "", "in.str\rout.txt\rout.inf\rn",
       "\r\n|^[[2J|\r\nbye!", 1},
      {"a refused line", "MAPGEN", "", "1 2 3 4 5 A\n1 2 \x1b[2J\rx\r\n", "s.txt\r\rout.str\rn",
       "input line number: 2 ***\r\n 1 2 ^[[2J^Mx\r\r\n", 1},
      {"a file name", "MAPGEN", "", "1 2 3 4 5 A\n", "s.tx\x1b[D\x1b[Ct\r\rout.str\rn",
       "*** Read/Write Error on file: s.tx^[[D^[[Ct ***", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    StreetFileParts parts;
    parts.header = c.header;
    parts.lastSegment = 0;
    parts.records = Record(1, 2, 3, 4, 0, 5);
    parts.lastName = 0;
    parts.names = Entry("A");
    dir.Write("in.str", parts.Bytes());
    dir.Write("s.txt", c.text);
    Terminal terminal(ProgramPath(c.program.c_str()), dir.path());
    ASSERT_TRUE(terminal.WaitFor("filename: "));
    terminal.Type(c.answers);
    EXPECT_EQ(terminal.Finish(), c.status);
    EXPECT_NE(terminal.output().find(c.shown), std::string::npos) << terminal.output();
    EXPECT_EQ(terminal.output().find("\x1b[2J"), std::string::npos) << "not sent to the terminal";
  }
}

bool Canonical(const struct termios& settings) {
  return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0;
}

// Ctrl-Z while a single key is awaited, then fg: the job shell finds the
// terminal's own settings while the program is stopped, and after the
// resume the next key answers at once, as before the stop.
TEST(Terminal, AStopGivesTheTerminalBackAndAResumeTakesSingleKeysAgain) {
  std::string limit = "1 2 3 4 5 A\n";
  for (int i = 0; i < 4001; ++i) limit += "1 2 3 4 5 \"\n";
  const struct {
    const char* what;
    std::string program;
    std::string answers;
    std::string waitingAt;
    bool echo;
    std::string key;
    std::string answered;
  } cases[] = {
      {"mapgen's question", "MAPGEN", "s.txt\r\rout.str\r", "included in the output? ", true, "y",
       "y\r\n[YES] - address/zip code information will be included."},
      {"mapdump's question", "MAPDUMP", "in.str\rout.txt\rout.inf\r", "included in the output? ", true, "y",
       "y\r\n[YES] - address/zip code information will be included."},
      {"mapgen's key wait", "MAPGEN", "limit.txt\r\rout.str\rn", "strike any key to continue ...", false, "q",
       "\r\nReading inf file..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("s.txt", "1 2 3 4 5 A\n");
    dir.Write("limit.txt", limit);
    StreetFileParts parts;
    dir.Write("in.str", parts.Bytes());
    Terminal terminal(STREET_JOB_SHELL, dir.path(), 25, ProgramPath(c.program.c_str()).c_str());
    ASSERT_TRUE(terminal.WaitFor("filename: "));
    terminal.Type(c.answers);
    ASSERT_TRUE(terminal.WaitFor(c.waitingAt));
    ASSERT_TRUE(terminal.WaitForSingleKeys(c.echo));
    terminal.Type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(terminal.WaitFor("[stopped by 20: canonical, echo]")) << terminal.output();
    terminal.Type("fg\r");
    ASSERT_TRUE(terminal.WaitForSingleKeys(c.echo)) << "single keys again after the resume";
    terminal.Type(c.key);  // no Enter
    ASSERT_TRUE(terminal.WaitFor(c.answered)) << terminal.output();
    EXPECT_EQ(terminal.Finish(), 0);
    EXPECT_TRUE(Canonical(terminal.Settings()));
  }
}

// Ctrl-C: the terminal's settings come back, the temporary file goes, and
// the program ends by the interrupt (status 130).
TEST(Terminal, AnInterruptRestoresTheTerminalAndRemovesTheTemporaryFile) {
  std::string limit = "1 2 3 4 5 A\n";
  for (int i = 0; i < 4001; ++i) limit += "1 2 3 4 5 \"\n";
  const struct {
    const char* what;
    std::string program;
    std::string answers;
    std::string waitingAt;
    bool echo;
    const char* temporaryFile;
  } cases[] = {
      {"mapgen's key wait", "MAPGEN", "limit.txt\r\rout.str\ry", "strike any key to continue ...", false,
       "mapgen.tmp"},
      // Before the reading: the file that a killed run left goes.
      {"mapdump's question", "MAPDUMP", "in.str\rout.txt\rout.inf\r", "included in the output? ", true,
       "mapdump.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("limit.txt", limit);
    dir.Write("in.str", StreetFileParts().Bytes());
    dir.Write("mapdump.tmp", std::string(100, 'x'));
    Terminal terminal(ProgramPath(c.program.c_str()), dir.path());
    ASSERT_TRUE(terminal.WaitFor("filename: "));
    terminal.Type(c.answers);
    ASSERT_TRUE(terminal.WaitFor(c.waitingAt));
    ASSERT_TRUE(terminal.WaitForSingleKeys(c.echo));
    ASSERT_TRUE(dir.Exists(c.temporaryFile));
    terminal.Type("\x03");  // Ctrl-C
    EXPECT_EQ(terminal.Finish(), 130);
    EXPECT_TRUE(Canonical(terminal.Settings()));
    EXPECT_FALSE(dir.Exists(c.temporaryFile));
  }
}

}  // namespace
}  // namespace street_test
