#include "streetmap/io/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <compare>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

namespace streetmap {
namespace {

// The output as messages name it.
std::string Shown(const std::string& name) { return name == "-" ? std::string("standard output") : name; }

std::string Failure(const std::string& name, int error) { return Shown(name) + ": " + std::strerror(error); }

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

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "-" and the names of this process's open descriptors: written into as
// they are, never opened anew.
bool DescriptorNamed(const std::string& path, int& descriptor) {
  std::string_view number;
  const std::string self = "/proc/" + std::to_string(getpid()) + "/fd/";
  if (path == "-" || path == "/dev/stdout") {
    descriptor = STDOUT_FILENO;
  } else if (path == "/dev/stderr") {
    descriptor = STDERR_FILENO;
  } else if (StartsWith(path, "/dev/fd/")) {
    number = std::string_view(path).substr(8);
  } else if (StartsWith(path, "/proc/self/fd/")) {
    number = std::string_view(path).substr(14);
  } else if (StartsWith(path, self)) {
    number = std::string_view(path).substr(self.size());
  } else {
    return false;
  }
  if (!number.empty()) {
    auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), descriptor);
    if (fault != std::errc() || end != number.data() + number.size()) return false;
  }
  return true;
}

// The kernel's protected-symlinks rule: a link in a sticky, world-writable
// directory is followed only by its owner or when the directory's owner
// owns it too.
bool MayFollow(const std::string& link, const struct stat& linkStatus) {
  struct stat directory;
  if (stat(DirectoryOf(link).c_str(), &directory) != 0) return true;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == geteuid() || linkStatus.st_uid == directory.st_uid;
}

// Whether a character device is a terminal, opened without waiting and
// without becoming the controlling terminal.
bool IsTerminalDevice(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = isatty(fd) != 0;
  close(fd);
  return terminal;
}

// A test hook: STREETMAP_TEST_RAISE=POINT:SIGNAL raises the signal when
// the layer reaches that point ("written" after each new file is complete,
// "prepared" when all are, "renamed" after each rename), so that tests can
// end a run at every step.
void TestPoint(const char* point) {
  static const char* setting = std::getenv("STREETMAP_TEST_RAISE");
  if (setting == nullptr) return;
  const char* colon = std::strchr(setting, ':');
  if (colon == nullptr || std::string_view(setting, static_cast<std::size_t>(colon - setting)) != point) return;
  std::raise(std::atoi(colon + 1));
}

// Named temporary files (only where O_TMPFILE is not to be had), removed
// when a signal ends the run. A name that does not fit a slot is not
// removed on a signal, nothing worse.
constexpr int kPendingSlots = 16;
constexpr std::size_t kPendingNameSize = 256;
char pendingNames[kPendingSlots][kPendingNameSize];
int pendingDirectories[kPendingSlots];
volatile std::sig_atomic_t pendingUsed[kPendingSlots];

constexpr int kCleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void RemovePendingAndExit(int signalNumber) {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot]) unlinkat(pendingDirectories[slot], pendingNames[slot], 0);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void InstallSignalCleanUp() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : kCleanUpSignals) {
    struct sigaction action;
    if (sigaction(signalNumber, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemovePendingAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

int RegisterPending(int directory, const std::string& name) {
  InstallSignalCleanUp();
  if (name.size() >= kPendingNameSize) return -1;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot]) continue;
    std::memcpy(pendingNames[slot], name.c_str(), name.size() + 1);
    pendingDirectories[slot] = directory;
    pendingUsed[slot] = 1;
    return slot;
  }
  return -1;
}

void ReleasePending(int& slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
  slot = -1;
}

// A hidden name beside the output that no other file has yet.
std::string HiddenName(const std::string& base) {
  unsigned char noise[6];
  if (getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) {
    const unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + static_cast<unsigned>(clock());
    for (std::size_t i = 0; i < sizeof noise; ++i) noise[i] = static_cast<unsigned char>(value >> (i * 5));
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = "." + base.substr(0, 200) + ".";
  for (unsigned char byte : noise) name += kLetters[byte % 62];
  return name;
}

bool WriteAll(int fd, std::string_view bytes) {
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

// One output on its way.
struct Pending {
  std::string output;  // as the user named it
  OutputTarget target;
  std::string_view bytes;
  int directory = -1;     // the directory of a file output (O_PATH)
  std::string base;       // its name there
  struct stat old {};     // the file replaced, when there is one
  int file = -1;          // the new file, while it has no name
  std::string named;      // its hidden name, once it has one (the old file's, once exchanged)
  int slot = -1;
  bool exchanged = false;  // the new file in place, the old under `named`
  bool created = false;    // the new file in place where there was none
};

void Discard(Pending& item) {
  if (!item.named.empty()) unlinkat(item.directory, item.named.c_str(), 0);
  item.named.clear();
  ReleasePending(item.slot);
  if (item.file >= 0) close(item.file);
  item.file = -1;
  if (item.directory >= 0) close(item.directory);
  item.directory = -1;
}

// The new file's mode (and, for root, owner) is the old file's.
bool TakeOver(const Pending& item, int fd) {
  if (item.target.place != OutputPlace::regularFile) return true;
  if (geteuid() == 0 && fchown(fd, item.old.st_uid, item.old.st_gid) != 0) return false;
  return fchmod(fd, item.old.st_mode & 07777) == 0;
}

// A named file in the output's directory, for file systems without
// O_TMPFILE and for a link that cannot be made.
bool WriteNamed(Pending& item) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = HiddenName(item.base);
    int fd = openat(item.directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    item.named = name;
    item.slot = RegisterPending(item.directory, name);
    bool ok = TakeOver(item, fd) && WriteAll(fd, item.bytes);
    int saved = errno;
    if (close(fd) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    errno = saved;
    return ok;
  }
  errno = EEXIST;
  return false;
}

bool PrepareFile(Pending& item) {
  const std::string& path = item.target.path;
  item.base = BaseOf(path);
  item.directory = open(DirectoryOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (item.directory < 0) return false;
  if (item.target.place == OutputPlace::regularFile &&
      fstatat(item.directory, item.base.c_str(), &item.old, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  int fd = openat(item.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return WriteNamed(item);
  item.file = fd;
  return TakeOver(item, fd) && WriteAll(fd, item.bytes);
}

bool WriteStream(const Pending& item) {
  int fd = item.target.descriptor;
  if (fd < 0) fd = open(item.target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, item.bytes);
  if (item.target.descriptor < 0) {
    int saved = errno;
    if (close(fd) != 0 && ok) return false;
    errno = saved;
  }
  return ok;
}

// Gives the new file a hidden name in its directory.
bool Link(Pending& item) {
  if (item.file < 0) return true;  // named from the start
  std::string name;
  for (int attempt = 0; attempt < 100 && name.empty(); ++attempt) {
    std::string candidate = HiddenName(item.base);
    if (linkat(item.file, "", item.directory, candidate.c_str(), AT_EMPTY_PATH) == 0) {
      name = candidate;
    } else if (errno != EEXIST) {
      // Without the capability that AT_EMPTY_PATH needs, through /proc.
      const std::string self = "/proc/self/fd/" + std::to_string(item.file);
      if (linkat(AT_FDCWD, self.c_str(), item.directory, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name = candidate;
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  close(item.file);
  item.file = -1;
  if (name.empty()) return WriteNamed(item);  // the bytes once more, under a name
  item.named = name;
  item.slot = RegisterPending(item.directory, name);
  return true;
}

// Puts the new file in place of the old. One of several outputs trades
// places with the old file (which keeps the hidden name until all are in
// place), so that a later failure can put every old file back.
bool Rename(Pending& item, bool oneOfSeveral) {
  if (!Link(item)) return false;
  if (oneOfSeveral && item.target.place == OutputPlace::regularFile &&
      renameat2(item.directory, item.named.c_str(), item.directory, item.base.c_str(), RENAME_EXCHANGE) == 0) {
    item.exchanged = true;
    return true;
  }
  if (renameat(item.directory, item.named.c_str(), item.directory, item.base.c_str()) != 0) return false;
  item.named.clear();
  ReleasePending(item.slot);
  item.created = item.target.place == OutputPlace::newFile;
  return true;
}

// Takes a rename back: the old file in place again, or no file where there
// was none.
void Restore(Pending& item) {
  if (item.exchanged) {
    renameat2(item.directory, item.named.c_str(), item.directory, item.base.c_str(), RENAME_EXCHANGE);
  } else if (item.created) {
    unlinkat(item.directory, item.base.c_str(), 0);
  }
  item.exchanged = item.created = false;
}

// Held while the new files take their names: no catchable signal between
// two renames, and no other run of streetmap renaming in the same
// directories.
class CommitGuard {
 public:
  explicit CommitGuard(const std::vector<Pending>& items) {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : kCleanUpSignals) sigaddset(&held, signalNumber);
    sigprocmask(SIG_BLOCK, &held, &saved_);
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (const Pending& item : items) {
      struct stat status;
      if (item.directory < 0 || fstat(item.directory, &status) != 0) continue;
      if (std::find(seen.begin(), seen.end(), std::make_pair(status.st_dev, status.st_ino)) != seen.end()) continue;
      seen.emplace_back(status.st_dev, status.st_ino);
      int lock = openat(item.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (lock < 0) continue;  // an unreadable directory: renamed without the lock
      while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
      }
      locks_.push_back(lock);
    }
  }
  ~CommitGuard() {
    for (int lock : locks_) close(lock);
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
  }
  CommitGuard(const CommitGuard&) = delete;
  CommitGuard& operator=(const CommitGuard&) = delete;

 private:
  sigset_t saved_;
  std::vector<int> locks_;
};

// What an output names, so that two outputs of one run are told apart by
// comparing keys (a set of hundreds of tiles takes one stat each, not one
// a pair): an open descriptor; else the file there, by device and inode;
// else the new name in its directory.
struct TargetKey {
  int descriptor = -1;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string base;  // of a new file
  auto operator<=>(const TargetKey&) const = default;
};

TargetKey KeyOf(const Pending& item) {
  TargetKey key;
  if (item.target.descriptor >= 0) {
    key.descriptor = item.target.descriptor;
    return key;
  }
  struct stat status;
  if (stat(item.target.path.c_str(), &status) == 0) {
    key.exists = true;
  } else if (stat(DirectoryOf(item.target.path).c_str(), &status) == 0) {
    key.base = BaseOf(item.target.path);
  } else {
    key.base = item.target.path;  // no directory: only the same path is the same
    return key;
  }
  key.device = status.st_dev;
  key.inode = status.st_ino;
  return key;
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& error) {
  target = OutputTarget();
  std::string current = path;
  for (int hop = 0;; ++hop) {
    if (hop > 40) {
      error = Failure(path, ELOOP);
      return false;
    }
    if (DescriptorNamed(current, target.descriptor)) {
      target.place = OutputPlace::stream;
      target.terminal = isatty(target.descriptor) != 0;
      target.path = current;
      return true;
    }
    struct stat status;
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        error = Failure(path, errno);
        return false;
      }
      struct stat directory;
      const bool found = stat(DirectoryOf(current).c_str(), &directory) == 0;
      if (!found || !S_ISDIR(directory.st_mode)) {
        error = Failure(path, found ? ENOTDIR : errno);
        return false;
      }
      target.place = OutputPlace::newFile;
      target.path = current;
      return true;
    }
    if (S_ISLNK(status.st_mode)) {
      if (!MayFollow(current, status)) {
        error = path + ": a symbolic link of another user in a shared directory; not followed";
        return false;
      }
      std::string link(4096, '\0');
      ssize_t length = readlink(current.c_str(), link.data(), link.size());
      if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
        error = Failure(path, length < 0 ? errno : ENAMETOOLONG);
        return false;
      }
      link.resize(static_cast<std::size_t>(length));
      current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      error = Failure(path, EISDIR);
      return false;
    }
    target.path = current;
    if (S_ISREG(status.st_mode)) {
      target.place = OutputPlace::regularFile;
      target.size = static_cast<long long>(status.st_size);
    } else {
      target.place = OutputPlace::stream;
      target.terminal = S_ISCHR(status.st_mode) && IsTerminalDevice(current);
    }
    return true;
  }
}

bool CheckOutputPlace(const std::string& path, const OutputFormat& format, std::string& error) {
  OutputTarget target;
  if (!ResolveOutput(path, target, error)) return false;
  if (target.place == OutputPlace::stream && format.needsFile) {
    error = Shown(path) + ": " + std::string(format.name) + " needs a regular file; name one";
    return false;
  }
  if (target.terminal && format.binary) {
    error = Shown(path) + ": " + std::string(format.name) +
            " is binary and is not written to a terminal; redirect it or name a file";
    return false;
  }
  return true;
}

bool WriteWholeFiles(const std::vector<std::pair<std::string, std::string_view>>& outputs, std::string& error,
                     const std::vector<std::string>& staleNames) {
  std::vector<Pending> items(outputs.size());
  std::set<TargetKey> targets;
  auto fail = [&](const std::string& message) {
    for (Pending& item : items) Discard(item);
    error = message;
    return false;
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    Pending& item = items[i];
    item.output = outputs[i].first;
    item.bytes = outputs[i].second;
    if (!ResolveOutput(item.output, item.target, error)) return fail(error);
    if (!targets.insert(KeyOf(item)).second) return fail(item.output + ": named for two outputs");
  }
  for (Pending& item : items) {
    if (item.target.place == OutputPlace::stream) continue;
    if (!PrepareFile(item)) return fail(Failure(item.output, errno));
    TestPoint("written");
  }
  for (Pending& item : items) {
    if (item.target.place == OutputPlace::stream && !WriteStream(item)) return fail(Failure(item.output, errno));
  }
  {
    CommitGuard guard(items);
    TestPoint("prepared");
    const bool several = items.size() > 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      Pending& item = items[i];
      if (item.target.place == OutputPlace::stream) continue;
      if (!Rename(item, several)) {
        const int saved = errno;
        for (std::size_t j = 0; j < i; ++j) Restore(items[j]);
        return fail(Failure(item.output, saved));
      }
      TestPoint("renamed");
    }
    for (const std::string& stale : staleNames) unlink(stale.c_str());
    for (Pending& item : items) Discard(item);  // the old files under their hidden names too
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
      room = static_cast<std::size_t>(status.st_size) + 1;
    }
  }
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

std::vector<std::string> ShapefileSetOf(const std::string& path) {
  static const char* const kSet[] = {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx", "qpj"};
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (extension != "shp" && extension != "shx" && extension != "dbf") return {};
  const bool upper = path[dot + 1] >= 'A' && path[dot + 1] <= 'Z';
  std::vector<std::string> set;
  for (const char* member : kSet) {
    std::string name = path.substr(0, dot + 1) + member;
    if (upper) {
      for (std::size_t i = dot + 1; i < name.size(); ++i) name[i] = static_cast<char>(name[i] - 32);
    }
    set.push_back(name);
  }
  return set;
}

bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs, std::string& error) {
  auto orSet = [](const std::string& name) {
    std::vector<std::string> names = {name};
    for (std::string& member : ShapefileSetOf(name)) names.push_back(std::move(member));
    return names;
  };
  for (const std::string& outputName : orSet(output)) {
    struct stat out;
    if (stat(outputName.c_str(), &out) != 0) continue;
    for (const std::string& input : inputs) {
      for (const std::string& name : orSet(input)) {
        struct stat in;
        if (stat(name.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
          error = output + ": the output is the input " + input;
          const std::string& member = outputName != output ? outputName : name;
          if (outputName != output || name != input) error += " (" + member + " of its Shapefile set)";
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace streetmap
