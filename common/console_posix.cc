#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "common/console.h"

namespace street {
namespace {

// Every byte of standard input passes through this buffer.
unsigned char inputBuffer[512];
ssize_t inputLength = 0;
ssize_t inputNext = 0;
bool inputEnded = false;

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
    inputEnded = true;
    return -1;
  }
  inputLength = got;
  inputNext = 0;
  return inputBuffer[inputNext++];
}

// Terminal settings for single keys, restored when it goes.
class SingleKeyMode {
 public:
  explicit SingleKeyMode(bool echo) {
    active_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    struct termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
    if (echo) {
      raw.c_lflag |= ECHO;
    } else {
      raw.c_lflag &= static_cast<tcflag_t>(~ECHO);
    }
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~SingleKeyMode() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  struct termios saved_;
  bool active_ = false;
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

std::size_t VisibleForm(unsigned char byte, char (&form)[5]) {
  std::size_t length = 0;
  if (byte == 127) {
    form[length++] = '^';
    form[length++] = '?';
  } else if ((byte < 32 && byte != '\t') || (byte >= 128 && byte < 160)) {
    if (byte >= 128) {
      form[length++] = 'M';
      form[length++] = '-';
    }
    form[length++] = '^';
    form[length++] = static_cast<char>((byte & 0x1F) + '@');
  }
  form[length] = '\0';
  return length;
}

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
  ConsoleFlush();
  if (inputNext < inputLength || !InputIsTerminal()) return NextInputByte(-1);
  SingleKeyMode mode(true);
  return NextInputByte(-1);
}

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
  ConsoleFlush();
  if (!InputIsTerminal()) return NextInputByte(-1);
  SingleKeyMode mode(false);
  int key = NextInputByte(-1);
  if (key == 0x1b) SkipEscapeSequence();
  return key;
}

}  // namespace street
