// Byte sources and files: the stream interfaces the formats read and
// write through, a source over memory, and the operating system's files.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace street {

// A readable stream of bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `count` bytes; fewer only at the end. Gives the number
  // read, 0 at the end, -1 when the read fails.
  virtual int64_t Read(uint8_t* buffer, int64_t count) = 0;
  virtual int64_t Position() const = 0;
};

// Bytes in memory read as a source: the same reads as from a file of
// those bytes. The bytes belong to the caller and must outlive the source.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t Read(uint8_t* buffer, int64_t count) override {
    const std::size_t available = bytes_.size() - position_;
    const std::size_t take = count <= 0 ? 0 : static_cast<uint64_t>(count) < available ? static_cast<std::size_t>(count) : available;
    if (take > 0) std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    return static_cast<int64_t>(take);
  }
  int64_t Position() const override { return static_cast<int64_t>(position_); }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A file that can also be written and positioned.
class RandomAccess : public ByteSource {
 public:
  // Writes all bytes at the current position or fails.
  virtual bool Write(const uint8_t* bytes, int64_t count) = 0;
  virtual bool SeekTo(int64_t offset) = 0;
  // Positions at the end and gives the length, or -1 on failure.
  virtual int64_t SeekEnd() = 0;
  // False when a write still pending could not be made.
  virtual bool Close() = 0;
};

enum class OpenMode {
  read,            // an existing file, read only
  create,          // write only; a new file, or an existing one emptied
  append,          // write only, positioned at the end; created when missing
  readWriteEmpty,  // read and write; created when missing, emptied
};

// A file of the operating system. With a buffer given, writes are gathered
// and reads are served from it, so that many small transfers cost few
// system calls; without one, every transfer goes straight to the system.
class File : public RandomAccess {
 public:
  File() = default;
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const char* name, OpenMode mode);
  // The buffer must outlive the open file.
  void UseBuffer(uint8_t* buffer, int64_t size);

  int64_t Read(uint8_t* buffer, int64_t count) override;
  int64_t Position() const override { return position_; }
  bool Write(const uint8_t* bytes, int64_t count) override;
  bool SeekTo(int64_t offset) override;
  int64_t SeekEnd() override;
  bool Close() override;
  // Cuts the file to `length` bytes; pending writes are made first.
  bool Truncate(int64_t length);

 private:
  bool Flush();
  int64_t RawRead(uint8_t* buffer, int64_t count);
  bool RawWrite(const uint8_t* bytes, int64_t count);
  bool PlaceKernelOffset();

  int fd_ = -1;
  bool regular_ = false;
  int64_t position_ = 0;      // where the next transfer starts
  int64_t kernelOffset_ = 0;  // the system's idea of it
  int64_t knownSize_ = 0;     // length on disk, pending bytes not counted
  uint8_t* buffer_ = nullptr;
  int64_t bufferSize_ = 0;
  int64_t pendingStart_ = 0;  // file offset of the pending write bytes
  int64_t pendingLength_ = 0;
  int64_t cachedStart_ = 0;   // file offset of the read-ahead bytes
  int64_t cachedLength_ = 0;
};

// Deleting a missing file is no error; the result says whether a file went.
bool RemoveFile(const char* name);

// True when a file of that name can be opened for reading; it is closed at once.
bool FileExists(const char* name);

// Byte-equal names, names of one existing file (same device and inode), or,
// when neither exists yet, the same name in the same directory.
bool SameFile(const char* first, const char* second);

// Free bytes of the file system that holds the named file's directory.
bool FreeBytesOfDirectory(const char* fileName, int64_t& freeBytes);

}  // namespace street
