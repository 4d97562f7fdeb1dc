#include "common/file_utils.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console.h"
#include "common/file_system.h"
#include "common/temporary_file.h"
#include "common/text_utils.h"

namespace street {

namespace {

// Read by the interrupt handler too.
const char* volatile temporaryFileName = nullptr;

// Ctrl-C: the terminal gets its settings back and the temporary file goes,
// as on every other way out; then the process ends by the signal itself,
// so that the shell sees an interrupt (status 130).
void OnInterrupt(int signal) {
  ConsoleRestoreTerminal();
  const char* name = temporaryFileName;
  if (name != nullptr) RemoveTemporaryFile(name);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace

void SetTemporaryFileName(const char* name) {
  static bool handling = false;
  if (!handling) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    handling = true;
  }
  temporaryFileName = name;
}

[[noreturn]] void ExitProgram(int status) {
  sigset_t interrupt;  // this way out is not to be crossed by that one
  ::sigemptyset(&interrupt);
  ::sigaddset(&interrupt, SIGINT);
  ::sigprocmask(SIG_BLOCK, &interrupt, nullptr);
  if (temporaryFileName != nullptr) RemoveTemporaryFile(temporaryFileName);
  ConsoleFlush();
  std::_Exit(status);
}

[[noreturn]] void FatalExit(std::string_view message) {
  ConsolePrint(message);
  ExitProgram(1);
}

void TakeTemporaryFileOrExit(const char* name) {
  if (TakeTemporaryFile(name) != TakeResult::inUse) return;
  ConsolePrint("\n*** Another run is using the temporary file ");
  ConsolePrint(name);
  ConsolePrint(" in this directory ***");
  ExitProgram(1);
}

[[noreturn]] void IoErrorExit(const char* fileName) {
  ConsolePrint("*** Read/Write Error on file: ");
  ConsolePrintData(fileName);
  ConsolePrint(" ***");
  ExitProgram(1);
}

int DriveOfFileName(const char* fileName) {
  if (std::strchr(fileName, ':') == nullptr) return 0;
  char work[100];
  std::size_t length = std::strlen(fileName);
  if (length >= sizeof work) length = sizeof work - 1;
  std::memcpy(work, fileName, length);
  work[length] = '\0';
  ReplaceChar(work, ':', '\0');
  StripWhitespace(work);
  UpperCase(work);
  if (work[0] >= 'A' && work[0] <= 'Z' && work[1] == '\0') return work[0] - 'A' + 1;
  return 0;
}

int DiskFreeBytes(const char* fileName, int64_t& freeBytes) {
  // This system has no drive letters: whatever drive a prefix names
  // (DriveOfFileName), the space is that of the name's own file system.
  return FreeBytesOfDirectory(fileName, freeBytes) ? 1 : 0;
}

int HasDiskSpace(const char* fileName, int64_t needed) {
  int64_t freeBytes = 0;
  if (!DiskFreeBytes(fileName, freeBytes)) return 0;
  return freeBytes > needed ? 1 : 0;
}

int AppendFileTail(const char* source, int64_t offset, const char* destination, std::span<uint8_t> buffer) {
  if (std::strcmp(source, destination) == 0 || buffer.empty()) return 0;
  const int64_t bufferSize = static_cast<int64_t>(buffer.size());
  File in, out;
  bool sourceOpen = in.Open(source, OpenMode::read);
  bool destinationOpen = out.Open(destination, OpenMode::append);
  if (!sourceOpen || !destinationOpen) return 0;
  int64_t size = in.SeekEnd();
  if (size < 0) return 0;
  if (!HasDiskSpace(destination, size - offset + kCopyMargin)) return 0;
  if (!in.SeekTo(offset)) return 0;
  int64_t position = in.Position();
  while (position < size) {
    int64_t chunk = size - position > bufferSize ? bufferSize : size - position;
    if (in.Read(buffer.data(), chunk) != chunk) return 0;
    if (!out.Write(buffer.data(), chunk)) return 0;
    position += chunk;
  }
  in.Close();
  return out.Close() ? 1 : 0;
}

}  // namespace street
