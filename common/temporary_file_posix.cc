#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/temporary_file.h"

namespace street {
namespace {

// The open file whose lock this run holds, -1 when it holds none.
int heldFile = -1;

// Whether the name still stands for the open file: a file that another run
// removed, or replaced by one of its own, is not that run's to remove.
bool StillNamed(int fd, const char* name) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(name, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

void Close(int fd) {
  while (::close(fd) != 0 && errno == EINTR) {
  }
}

// -1 when another run holds the lock; 1 when it was taken, or when the file
// system has no locks; 0 when the attempt broke off and is worth repeating.
int Lock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? -1 : 1;
  }
}

enum class Stale { removed, inUse, absent, kept };

// Removes the entry of that name unless a live run holds it.
Stale RemoveIfStale(const char* name) {
  struct stat entry {};
  if (::lstat(name, &entry) != 0) return Stale::absent;
  if (!S_ISREG(entry.st_mode)) return ::unlink(name) == 0 || errno == ENOENT ? Stale::removed : Stale::kept;
  int fd;
  do {
    fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return Stale::absent;
    // A file that cannot be opened cannot be asked; it goes as before.
    return ::unlink(name) == 0 || errno == ENOENT ? Stale::removed : Stale::kept;
  }
  if (Lock(fd) < 0) {
    Close(fd);
    return Stale::inUse;
  }
  // Held here now: removed while the lock is held, so that no other run
  // can take it in between.
  if (StillNamed(fd, name)) ::unlink(name);
  Close(fd);
  return Stale::removed;
}

}  // namespace

TakeResult TakeTemporaryFile(const char* name) {
  if (heldFile >= 0) RemoveTemporaryFile(name);
  // Each turn removes a stale file or makes a new one; another run that
  // starts at the same moment can undo a turn, seldom more than once.
  for (int turn = 0; turn < 100; ++turn) {
    switch (RemoveIfStale(name)) {
      case Stale::inUse: return TakeResult::inUse;
      case Stale::kept: return TakeResult::failed;
      case Stale::removed: continue;
      case Stale::absent: break;
    }
    int fd;
    do {
      fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return TakeResult::failed;
    }
    // Another run may have found the new file unlocked and taken it for a
    // stale one: then the name no longer stands for it, and the turn is
    // made again.
    if (Lock(fd) > 0 && StillNamed(fd, name)) {
      heldFile = fd;
      return TakeResult::taken;
    }
    Close(fd);
  }
  return TakeResult::inUse;
}

void RemoveTemporaryFile(const char* name) {
  if (heldFile < 0) {
    RemoveIfStale(name);
    return;
  }
  if (StillNamed(heldFile, name)) ::unlink(name);
  Close(heldFile);
  heldFile = -1;
}

}  // namespace street
