#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "common/console.h"
#include "common/text_utils.h"

namespace street {
namespace {

// Every byte of standard input passes through this buffer.
unsigned char inputBuffer[512];
ssize_t inputLength = 0;
ssize_t inputNext = 0;
bool inputEnded = false;
int inputError = 0;  // errno of the read that failed

// Waits at most timeoutMs for input (forever when negative); -1 at the end.
int NextInputByte(int timeoutMs) {
  if (inputNext < inputLength) return inputBuffer[inputNext++];
  if (inputEnded) return -1;
  if (timeoutMs >= 0) {
    struct pollfd waiting = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0) return -1;
  }
  ssize_t got;
  do {
    got = ::read(STDIN_FILENO, inputBuffer, sizeof inputBuffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    if (got < 0) inputError = errno;
    inputEnded = true;
    return -1;
  }
  inputLength = got;
  inputNext = 0;
  return inputBuffer[inputNext++];
}

// The terminal's own settings and those for single keys, while a single
// key is read; the signal handlers read them.
struct termios terminalSettings;
struct termios singleKeySettings;
volatile sig_atomic_t singleKeyActive = 0;

void SetTerminal(const struct termios& settings) {
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

// Only a run in the foreground of its terminal may set it.
bool InForeground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

void OnContinue(int) {
  const int savedErrno = errno;
  if (singleKeyActive && InForeground()) SetTerminal(singleKeySettings);
  errno = savedErrno;
}

// A stop (Ctrl-Z) gives the terminal its own settings back, then stops the
// process as the default action would. When it goes on, SIGCONT sets the
// single-key mode again; so does the return here, for a stop that did not
// happen (a process group without a shell to resume it).
void OnStop(int signal) {
  const int savedErrno = errno;
  if (singleKeyActive) SetTerminal(terminalSettings);
  struct sigaction stop {}, handler {};
  stop.sa_handler = SIG_DFL;
  ::sigemptyset(&stop.sa_mask);
  ::sigaction(signal, &stop, &handler);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(signal, &handler, nullptr);
  if (singleKeyActive && InForeground()) SetTerminal(singleKeySettings);
  errno = savedErrno;
}

// Terminal settings for single keys, restored when it goes. While it is
// in force a stop gives the terminal its own settings back and a resume
// sets the single-key mode again.
class SingleKeyMode {
 public:
  explicit SingleKeyMode(bool echo) {
    active_ = ::tcgetattr(STDIN_FILENO, &terminalSettings) == 0;
    if (!active_) return;
    singleKeySettings = terminalSettings;
    singleKeySettings.c_lflag &= static_cast<tcflag_t>(~ICANON);
    if (echo) {
      singleKeySettings.c_lflag |= ECHO;
    } else {
      singleKeySettings.c_lflag &= static_cast<tcflag_t>(~ECHO);
    }
    singleKeySettings.c_cc[VMIN] = 1;
    singleKeySettings.c_cc[VTIME] = 0;
    struct sigaction action {};
    ::sigemptyset(&action.sa_mask);
    action.sa_handler = OnStop;
    ::sigaction(SIGTSTP, &action, &previousStop_);
    action.sa_handler = OnContinue;
    ::sigaction(SIGCONT, &action, &previousContinue_);
    singleKeyActive = 1;
    SetTerminal(singleKeySettings);
  }
  ~SingleKeyMode() {
    if (!active_) return;
    singleKeyActive = 0;
    SetTerminal(terminalSettings);
    ::sigaction(SIGTSTP, &previousStop_, nullptr);
    ::sigaction(SIGCONT, &previousContinue_, nullptr);
  }

 private:
  bool active_ = false;
  struct sigaction previousStop_ {};
  struct sigaction previousContinue_ {};
};

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

// The rest of an escape sequence after ESC: CSI (ESC [ ... final) or SS3
// (ESC O x). Bytes that do not arrive soon end it.
void SkipEscapeSequence() {
  const int kWaitMs = 50;
  int introducer = NextInputByte(kWaitMs);
  if (introducer == 'O') {
    NextInputByte(kWaitMs);
  } else if (introducer == '[') {
    for (int i = 0; i < 32; ++i) {
      int c = NextInputByte(kWaitMs);
      if (c < 0 || (c >= 0x40 && c <= 0x7E)) break;
    }
  }
}

}  // namespace

void ConsoleRestoreTerminal() {
  if (singleKeyActive) SetTerminal(terminalSettings);
}

void ConsolePrint(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConsolePrintF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void ConsoleFlush() { std::fflush(stdout); }

void ConsolePrintData(std::string_view bytes) {
  if (!OutputIsTerminal()) {
    ConsolePrint(bytes);
    return;
  }
  // The bytes shown as they are go out in runs, between the visible forms.
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char form[5];
    std::size_t length = VisibleForm(static_cast<unsigned char>(bytes[i]), form);
    if (length == 0) continue;
    ConsolePrint(bytes.substr(run, i - run));
    ConsolePrint(std::string_view(form, length));
    run = i + 1;
  }
  ConsolePrint(bytes.substr(run));
}

void ConsolePrintDataLine(std::string_view line) {
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n') {
    --end;
    if (end > 0 && line[end - 1] == '\r') --end;
  }
  ConsolePrintData(line.substr(0, end));
  ConsolePrint(line.substr(end));
}

AnswerStatus ConsoleReadLine(char* buffer, std::size_t size) {
  ConsoleFlush();
  std::size_t length = 0;
  bool pendingCr = false;  // a CR right before the LF is not part of the answer
  // A refused answer is not read any further: the run ends, and the input
  // may never end (a device of zeros).
  auto put = [&](char c) {
    if (length + 1 >= size) return false;
    buffer[length++] = c;
    return true;
  };
  for (;;) {
    int c = NextInputByte(-1);
    if (c < 0 || c == '\n') break;
    if (pendingCr && !put('\r')) {
      buffer[length] = '\0';
      return AnswerStatus::tooLong;
    }
    pendingCr = c == '\r';
    if (pendingCr) continue;
    if (c == '\0') {
      buffer[length] = '\0';
      return AnswerStatus::zeroByte;
    }
    if (!put(static_cast<char>(c))) {
      buffer[length] = '\0';
      return AnswerStatus::tooLong;
    }
  }
  buffer[length] = '\0';
  return AnswerStatus::ok;
}

int ConsoleReadKey() {
  if (inputNext < inputLength || !InputIsTerminal()) {
    ConsoleFlush();
    return NextInputByte(-1);
  }
  // The terminal takes single keys before the question shows, so that a
  // key struck as it appears is already one key.
  SingleKeyMode mode(true);
  ConsoleFlush();
  return NextInputByte(-1);
}

int ConsoleInputError() { return inputError; }

int ConsoleRows() {
  const int kUnknownRows = 25;
  struct winsize size {};
  if (!OutputIsTerminal() || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) {
    return kUnknownRows;
  }
  return size.ws_row;
}

void ConsolePrintOnLine(int rowsAboveBottom, int column, std::string_view text) {
  if (!OutputIsTerminal()) {
    ConsolePrint("\n");
    ConsolePrint(text);
    return;
  }
  int row = ConsoleRows() - 1 - rowsAboveBottom;
  if (row < 0) row = 0;
  // Rows and columns count from 1 on the terminal. The columns before the
  // text and the rest of the line after it are cleared, so that nothing of
  // an older line stays on it.
  if (column > 0) ConsolePrintF("\x1b[%d;1H\x1b[K", row + 1);
  ConsolePrintF("\x1b[%d;%dH", row + 1, column + 1);
  ConsolePrint(text);
  ConsolePrint("\x1b[K");
}

int WaitKey() {
  ConsolePrintOnLine(0, 0, "strike any key to continue ...");
  if (!InputIsTerminal()) {
    ConsoleFlush();
    return NextInputByte(-1);
  }
  // Echo is off before the prompt shows: a key struck as soon as it
  // appears is not echoed.
  SingleKeyMode mode(false);
  ConsoleFlush();
  int key = NextInputByte(-1);
  if (key == 0x1b) SkipEscapeSequence();
  return key;
}

}  // namespace street
