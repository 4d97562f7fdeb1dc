/*
 * Carries out file reads and writes on POSIX descriptors, optionally through one caller-supplied
 * buffer, and answers questions about files by name. A seek only changes position_; the descriptor
 * is moved by PlaceKernelOffset just before a raw transfer. The buffer holds either pending writes
 * or read-ahead, never both: Read flushes first and Write drops the read-ahead. Pending bytes
 * reach the disk through Flush, so a writer must call Close and check its result.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "common/file_system.h"

namespace street {
namespace {

// The directory part of a name ("." when there is none) and its last part.
void SplitName(const char* name, char (&directory)[PATH_MAX], const char*& last) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) {
    std::strcpy(directory, ".");
    last = name;
    return;
  }
  std::size_t length = static_cast<std::size_t>(slash - name);
  // For "/x" the slash is at index 0, so one character is kept and the directory is "/", not
  // empty; "a/x" gives "a".
  if (length == 0) length = 1;  // the root directory
  if (length >= sizeof directory) length = sizeof directory - 1;
  std::memcpy(directory, name, length);
  directory[length] = '\0';
  last = slash + 1;
}

}  // namespace

// Releases the descriptor only. Pending bytes are written by Close, not here.
File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

bool File::Open(const char* name, OpenMode mode) {
  if (fd_ >= 0) Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read: flags |= O_RDONLY; break;
    case OpenMode::create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    // Without O_APPEND, writes land at position_, which is set to the file's end further down.
    case OpenMode::append: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::readWriteEmpty: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  if (name == nullptr || name[0] == '\0') return false;
  int fd;
  do {
    fd = ::open(name, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  fd_ = fd;
  position_ = kernelOffset_ = knownSize_ = 0;
  pendingLength_ = cachedLength_ = 0;
  // Each Open starts unbuffered, so UseBuffer has to be called after it.
  buffer_ = nullptr;
  bufferSize_ = 0;
  struct stat info;
  regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  if (regular_) knownSize_ = info.st_size;
  if (mode == OpenMode::append && knownSize_ > 0) {
    position_ = knownSize_;
    if (!PlaceKernelOffset()) {
      Close();
      return false;
    }
  }
  return true;
}

// Neither flushes nor forgets buffered bytes, so call it between Open and the first transfer.
void File::UseBuffer(uint8_t* buffer, int64_t size) {
  buffer_ = buffer;
  bufferSize_ = size;
}

// Sequential transfers keep the two offsets equal and cost no lseek.
bool File::PlaceKernelOffset() {
  if (kernelOffset_ == position_) return true;
  if (::lseek(fd_, position_, SEEK_SET) < 0) return false;
  kernelOffset_ = position_;
  return true;
}

// Repeats short reads until count or the end of the file. It advances kernelOffset_ but leaves
// position_ to the caller, since filling the read-ahead must not move the logical position.
int64_t File::RawRead(uint8_t* buffer, int64_t count) {
  if (!PlaceKernelOffset()) return -1;
  int64_t total = 0;
  while (total < count) {
    ssize_t got = ::read(fd_, buffer + total, static_cast<std::size_t>(count - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
    kernelOffset_ += got;
  }
  return total;
}

bool File::RawWrite(const uint8_t* bytes, int64_t count) {
  if (!PlaceKernelOffset()) return false;
  int64_t total = 0;
  while (total < count) {
    ssize_t put = ::write(fd_, bytes + total, static_cast<std::size_t>(count - total));
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure; otherwise the loop might never end.
    if (put <= 0) return false;
    total += put;
    kernelOffset_ += put;
  }
  return true;
}

bool File::Flush() {
  if (pendingLength_ == 0) return true;
  int64_t saved = position_;
  // RawWrite starts at position_, so it is lent the pending offset and then put back.
  position_ = pendingStart_;
  bool ok = RawWrite(buffer_, pendingLength_);
  position_ = saved;
  if (ok) knownSize_ = std::max(knownSize_, pendingStart_ + pendingLength_);
  // Dropped on failure too, so the bytes are not tried again and the error is reported by this
  // call alone.
  pendingLength_ = 0;
  return ok;
}

int64_t File::Read(uint8_t* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) return -1;
  if (buffer_ == nullptr) {
    int64_t got = RawRead(buffer, count);
    if (got > 0) position_ += got;
    return got;
  }
  if (!Flush()) return -1;
  int64_t total = 0;
  while (total < count) {
    if (position_ >= cachedStart_ && position_ < cachedStart_ + cachedLength_) {
      int64_t available = cachedStart_ + cachedLength_ - position_;
      int64_t take = std::min(available, count - total);
      std::memcpy(buffer + total, buffer_ + (position_ - cachedStart_), static_cast<std::size_t>(take));
      total += take;
      position_ += take;
      continue;
    }
    // A remainder of at least a whole buffer skips the copy. With a 512-byte buffer and 100 bytes
    // cached, a read of 1000 takes 100 from the cache and 900 straight from the system. RawRead
    // falls short only at the end, so the loop can stop.
    if (count - total >= bufferSize_) {
      int64_t got = RawRead(buffer + total, count - total);
      if (got < 0) return -1;
      total += got;
      position_ += got;
      break;
    }
    cachedStart_ = position_;
    // Emptied before the read, so that a failed one leaves no stale bytes marked as cached.
    cachedLength_ = 0;
    int64_t got = RawRead(buffer_, bufferSize_);
    if (got < 0) return -1;
    if (got == 0) break;
    cachedLength_ = got;
  }
  return total;
}

bool File::Write(const uint8_t* bytes, int64_t count) {
  if (fd_ < 0 || count < 0) return false;
  if (buffer_ == nullptr) {
    if (!RawWrite(bytes, count)) return false;
    position_ += count;
    knownSize_ = std::max(knownSize_, position_);
    return true;
  }
  cachedLength_ = 0;
  // Three cases: extend the pending run, overwrite inside it, or start anew. With 20 bytes pending
  // from offset 100, a write at 120 extends the run if it fits, and 4 bytes at 105 replace those
  // at buffer index 5. Anything else flushes first.
  if (pendingLength_ > 0 && position_ == pendingStart_ + pendingLength_ &&
      pendingLength_ + count <= bufferSize_) {
    std::memcpy(buffer_ + pendingLength_, bytes, static_cast<std::size_t>(count));
    pendingLength_ += count;
  } else if (pendingLength_ > 0 && position_ >= pendingStart_ &&
             position_ + count <= pendingStart_ + pendingLength_) {
    std::memcpy(buffer_ + (position_ - pendingStart_), bytes, static_cast<std::size_t>(count));
  } else {
    if (!Flush()) return false;
    if (count < bufferSize_) {
      pendingStart_ = position_;
      std::memcpy(buffer_, bytes, static_cast<std::size_t>(count));
      pendingLength_ = count;
    } else {
      if (!RawWrite(bytes, count)) return false;
      knownSize_ = std::max(knownSize_, position_ + count);
    }
  }
  position_ += count;
  return true;
}

bool File::SeekTo(int64_t offset) {
  if (fd_ < 0 || offset < 0) return false;
  position_ = offset;
  return true;
}

int64_t File::SeekEnd() {
  if (fd_ < 0) return -1;
  if (!regular_) return -1;
  int64_t end = knownSize_;
  // Pending bytes may reach past the length on disk: 100 on disk and 30 pending from 90 give an
  // end of 120.
  if (pendingLength_ > 0) end = std::max(end, pendingStart_ + pendingLength_);
  position_ = end;
  return end;
}

bool File::Truncate(int64_t length) {
  // Flushing first keeps pending bytes from lengthening the file again after the cut. position_ is
  // not moved.
  if (fd_ < 0 || !Flush()) return false;
  cachedLength_ = 0;
  if (::ftruncate(fd_, length) != 0) return false;
  knownSize_ = length;
  return true;
}

bool File::Close() {
  if (fd_ < 0) return true;
  bool ok = Flush();
  // The descriptor is closed even when the flush failed, and an error from close counts as a
  // failure as well.
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  buffer_ = nullptr;
  cachedLength_ = pendingLength_ = 0;
  return ok;
}

bool RemoveFile(const char* name) { return ::unlink(name) == 0; }

bool FileExists(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  File file;
  if (!file.Open(name, OpenMode::read)) return false;
  file.Close();
  return true;
}

bool SameFile(const char* first, const char* second) {
  if (std::strcmp(first, second) == 0) return true;
  struct stat a, b;
  bool firstExists = ::stat(first, &a) == 0;
  bool secondExists = ::stat(second, &b) == 0;
  // stat follows symbolic links, so a link and its target count as the same file.
  if (firstExists && secondExists) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  if (firstExists || secondExists) return false;
  char firstDirectory[PATH_MAX], secondDirectory[PATH_MAX];
  const char* firstLast;
  const char* secondLast;
  SplitName(first, firstDirectory, firstLast);
  SplitName(second, secondDirectory, secondLast);
  if (std::strcmp(firstLast, secondLast) != 0) return false;
  // For two missing files, "x" and "./x" both split into "." and "x", so they match.
  if (::stat(firstDirectory, &a) != 0 || ::stat(secondDirectory, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool FreeBytesOfDirectory(const char* fileName, int64_t& freeBytes) {
  freeBytes = 0;
  char directory[PATH_MAX];
  const char* last;
  SplitName(fileName, directory, last);
  struct statvfs info;
  if (::statvfs(directory, &info) != 0) return false;
  uint64_t blockSize = info.f_frsize > 0 ? info.f_frsize : 1;
  uint64_t blocks = info.f_bavail;
  // Dividing before multiplying detects a product beyond INT64_MAX, which is then capped there.
  freeBytes = blocks > static_cast<uint64_t>(INT64_MAX) / blockSize
                  ? INT64_MAX
                  : static_cast<int64_t>(blocks * blockSize);
  return true;
}

}  // namespace street
