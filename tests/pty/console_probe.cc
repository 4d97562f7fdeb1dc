// Drives the console layer on a terminal for the pseudo-terminal tests:
// waits for a key, then reads one line and one key, and reports what each
// got and whether the terminal settings came back.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "common/console.h"

namespace {

bool SettingsEqual(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_cc[VMIN] == b.c_cc[VMIN];
}

}  // namespace

int main() {
  termios before{}, after{};
  ::tcgetattr(STDIN_FILENO, &before);
  int key = street::WaitKey();
  ::tcgetattr(STDIN_FILENO, &after);
  street::ConsolePrintF("\n[wait key %d, settings %s]", key,
                        SettingsEqual(before, after) ? "restored" : "changed");
  street::ConsolePrint("\nline: ");
  char line[100];
  street::ConsoleReadLine(line, sizeof line);
  street::ConsolePrintF("\n[line '%s']", line);
  street::ConsolePrint("\nkey: ");
  int answer = street::ConsoleReadKey();
  ::tcgetattr(STDIN_FILENO, &after);
  street::ConsolePrintF("\n[key %d, settings %s]\n", answer,
                        SettingsEqual(before, after) ? "restored" : "changed");
  street::ConsoleFlush();
  return 0;
}
