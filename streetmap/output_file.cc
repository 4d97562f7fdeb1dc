/*
 * Writes output files through temporaries that stand beside their targets and take their names by
 * rename, and reads whole inputs up to a size limit. WriteWholeFiles works in three passes:
 * prepare every output, write the streams, then rename. Temporaries are also listed in a fixed
 * table shared with the signal handler, which unlinks them before the process dies. PendingOutput
 * serves code that must write by path: TemporaryPath gives a name in a private directory, Commit
 * moves the results out, and the destructor removes whatever was not committed.
 */
#include "streetmap/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace streetmap {
namespace {

std::string Failure(const std::string& name, int error) { return name + ": " + std::strerror(error); }

// "maps/town.str" gives "maps", "town.str" gives "." and "/town.str" gives "/", so a name can
// always be appended after a slash.
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the bytes go: the output itself, or the file its link points to,
// so that a link stays a link.
std::string TargetOf(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (!error) return target.string();
  }
  return path;
}

// The temporary files being written, removed when a signal ends the run.
// A name that does not fit a slot is not removed on a signal, nothing worse.
constexpr int kPendingSlots = 8;
constexpr std::size_t kPendingNameSize = 4096;
// Fixed arrays, because the signal handler reads them and must not touch the heap or a std::string
// that may be half changed.
char pendingNames[kPendingSlots][kPendingNameSize];
volatile std::sig_atomic_t pendingUsed[kPendingSlots];

extern "C" void RemovePendingAndExit(int signalNumber) {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot]) unlink(pendingNames[slot]);
  }
  // With the default action restored, the raised signal ends the process once the handler returns,
  // so the parent sees a death by that signal and not an ordinary exit.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void InstallSignalCleanUp() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction action;
    // A signal that was ignored at the start, as under nohup, stays ignored.
    if (sigaction(signalNumber, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemovePendingAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

int RegisterPending(const std::string& name) {
  InstallSignalCleanUp();
  if (name.size() >= kPendingNameSize) return -1;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot]) continue;
    // The name is copied before the flag is set, since the handler unlinks the name of every
    // flagged slot.
    std::memcpy(pendingNames[slot], name.c_str(), name.size() + 1);
    pendingUsed[slot] = 1;
    return slot;
  }
  return -1;
}

void ReleasePending(int slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
}

mode_t CreationMode() {
  // The mask can be read only by setting it, so it is put back at once and the value kept for
  // later calls. A mask of 022 gives 0666 & ~022 = 0644.
  static const mode_t mask = [] {
    mode_t value = umask(0);
    umask(value);
    return value;
  }();
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
  // write may take only part of the bytes, so the loop goes on with the rest. A result of zero
  // sets no errno; EIO gives the caller a reason to report.
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// One output on its way: its bytes already in the temporary file, or, for
// a device or pipe, still to be written straight into it.
struct Prepared {
  std::string output;
  std::string target;
  std::string temporary;  // empty for a direct write
  // Only a view: the caller's bytes must outlive the write.
  std::string_view bytes;
  int slot = -1;
};

// Harmless on an item that was never prepared, was already renamed or has no slot, so a failure at
// any stage can run it over the whole set. The unlink comes before the release, which keeps the
// name known to the handler until the file is gone.
void Discard(Prepared& prepared) {
  if (!prepared.temporary.empty()) unlink(prepared.temporary.c_str());
  ReleasePending(prepared.slot);
  prepared.temporary.clear();
  prepared.slot = -1;
}

bool Prepare(const std::string& output, std::string_view bytes, Prepared& prepared, std::string& error) {
  prepared.output = output;
  prepared.target = TargetOf(output);
  prepared.bytes = bytes;
  struct stat status;
  const bool exists = stat(prepared.target.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    error = Failure(output, EISDIR);
    return false;
  }
  if (exists && !S_ISREG(status.st_mode)) return true;  // a device or a pipe

  // The temporary shares the target's directory because rename cannot cross file systems.
  // "maps/town.str" becomes "maps/.town.str." plus six random characters; cutting the base to 200
  // bytes keeps the name at 208, below the usual limit of 255.
  std::string name = DirectoryOf(prepared.target) + "/." + BaseOf(prepared.target).substr(0, 200) + ".XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = Failure(output, errno);
    return false;
  }
  prepared.temporary = name;
  prepared.slot = RegisterPending(name);
  // mkstemp creates the file with mode 0600, so the old file's permission bits, or the usual
  // creation mode for a new one, are set explicitly.
  const mode_t mode = exists ? (status.st_mode & 07777) : CreationMode();
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  // Saved now, because close and the unlink in Discard may change errno. A close that fails after
  // good writes counts as a failure too, since some file systems report write errors only there.
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    Discard(prepared);
    error = Failure(output, saved);
    return false;
  }
  return true;
}

bool WriteDirect(const Prepared& prepared, std::string& error) {
  int fd = open(prepared.target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Failure(prepared.output, errno);
    return false;
  }
  bool ok = WriteAll(fd, prepared.bytes);
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) error = Failure(prepared.output, saved);
  return ok;
}

}  // namespace

bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string_view>>& outputs,
                     std::string& error) {
  std::vector<Prepared> prepared(outputs.size());
  auto discardAll = [&] {
    for (Prepared& item : prepared) Discard(item);
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!Prepare(outputs[i].first, outputs[i].second, prepared[i], error)) {
      discardAll();
      return false;
    }
  }
  // Streams go before the first rename: what was sent to a pipe cannot be taken back, but if one
  // fails here every regular file is still untouched.
  for (Prepared& item : prepared) {
    if (item.temporary.empty() && !WriteDirect(item, error)) {
      discardAll();
      return false;
    }
  }
  for (Prepared& item : prepared) {
    if (item.temporary.empty()) continue;
    if (rename(item.temporary.c_str(), item.target.c_str()) != 0) {
      error = Failure(item.output, errno);
      discardAll();
      return false;
    }
    // The temporary name no longer exists after the rename; forgetting it keeps a later discardAll
    // or the handler from unlinking it.
    ReleasePending(item.slot);
    item.slot = -1;
    item.temporary.clear();
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  return WriteWholeFiles({{path, bytes}}, error);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Failure(path, errno);
    return false;
  }
  // The bytes go straight into `bytes`, sized at once for a regular file
  // (one byte over, which tells a file that grew), twice as large whenever
  // it fills otherwise: no second copy and no chunk on the stack.
  std::size_t room = 65536;
  struct stat status;
  if (fstat(fd, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      close(fd);
      error = Failure(path, EISDIR);
      return false;
    }
    if (S_ISREG(status.st_mode) && status.st_size > 0 && status.st_size <= kInputSizeLimit) {
      // For 100 bytes the room is 101: the first read takes 100, and the second still has a byte
      // of space to find the end without growing the buffer. A reported size of zero keeps the
      // default room.
      room = static_cast<std::size_t>(status.st_size) + 1;
    }
  }
  // One byte above the limit, so that an input of exactly the limit passes and a longer one is
  // noticed by that extra byte. The size check below returns before a full buffer of this size
  // could reach another read.
  constexpr auto kMostRoom = static_cast<std::size_t>(kInputSizeLimit) + 1;
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(size == 0 ? room : std::min(2 * size, kMostRoom));
    ssize_t got = read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = Failure(path, errno);
      close(fd);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    if (size > static_cast<std::size_t>(kInputSizeLimit)) {
      error = Failure(path, EFBIG);
      close(fd);
      bytes.clear();
      return false;
    }
  }
  close(fd);
  bytes.resize(size);
  return true;
}

bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string& error) {
  struct stat out;
  // stat follows links, so different spellings of one file compare equal by device and inode. An
  // output that does not exist yet cannot be an input, and inputs that cannot be examined are
  // passed over.
  if (stat(output.c_str(), &out) != 0) return false;
  for (const std::string& input : inputs) {
    struct stat in;
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      error = output + ": the output is the input " + input;
      return true;
    }
  }
  return false;
}

// target_ is computed from output_, so output_ must be declared first in the class. Messages use
// output_, file operations target_.
PendingOutput::PendingOutput(std::string outputPath)
    : output_(std::move(outputPath)), target_(TargetOf(output_)) {}

PendingOutput::~PendingOutput() {
  if (!directory_.empty() && !committed_) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

// The directory is made on the first call and reused afterwards. It lies beside the target so that
// Commit can rename out of it, and the file keeps the target's base name. An empty result means
// failure, with the reason in `error`.
std::string PendingOutput::TemporaryPath(std::string& error) {
  if (directory_.empty()) {
    struct stat status;
    if (stat(target_.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      error = Failure(output_, EISDIR);
      return {};
    }
    std::string name = DirectoryOf(target_) + "/.streetmap-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
      error = Failure(output_, errno);
      return {};
    }
    directory_ = name;
  }
  return directory_ + "/" + BaseOf(target_);
}

bool PendingOutput::Commit(std::string& error) {
  if (directory_.empty()) {
    error = output_ + ": nothing was written";
    return false;
  }
  const std::string destination = DirectoryOf(target_);
  std::error_code failure;
  // Every entry is moved, not just the named file, so companion files written beside it arrive
  // under their own names.
  for (const auto& entry : std::filesystem::directory_iterator(directory_, failure)) {
    std::string from = entry.path().string();
    std::string to = destination + "/" + entry.path().filename().string();
    if (rename(from.c_str(), to.c_str()) != 0) {
      error = Failure(output_, errno);
      return false;
    }
  }
  // A directory that cannot be opened yields an empty loop, so the error shows only here.
  if (failure) {
    error = output_ + ": " + failure.message();
    return false;
  }
  // The renames have emptied the directory, which rmdir requires. On the failure returns above,
  // committed_ stays false and the destructor clears what is left.
  rmdir(directory_.c_str());
  committed_ = true;
  return true;
}

}  // namespace streetmap
