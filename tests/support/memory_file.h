/*
 * Holds a file's bytes in a string with one position that reading, writing and seeking share and
 * move. The limits are tested against that position, so they mark places in the file and do not
 * count calls or bytes transferred. After Close reads, writes and seeks fail, while the bytes can
 * still be inspected.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/file_system.h"

namespace street_test {

// A file in memory for the byte-format cores. It can be told to fail: reads
// after `readLimit` bytes, writes that would take it past `writeLimit` bytes,
// and to hand out at most `chunk` bytes per read.
class MemoryFile : public street::RandomAccess {
 public:
  MemoryFile() = default;
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  int64_t Read(uint8_t* buffer, int64_t count) override {
    if (closed_) return -1;
    // With 10 bytes, readLimit 6 and chunk 4, the reads give 4, then 2, then -1; without the limit
    // the end of the file gives 0.
    if (readLimit >= 0 && position_ >= readLimit) return -1;
    int64_t available = static_cast<int64_t>(bytes_.size()) - position_;
    int64_t take = std::max<int64_t>(0, std::min(count, available));
    if (chunk > 0) take = std::min<int64_t>(take, chunk);
    if (readLimit >= 0) take = std::min(take, readLimit - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(take));
    position_ += take;
    return take;
  }
  int64_t Position() const override { return position_; }
  bool Write(const uint8_t* data, int64_t count) override {
    if (closed_) return false;
    // A write that would cross the limit is refused whole, so neither the bytes nor the position
    // change.
    if (writeLimit >= 0 && position_ + count > writeLimit) return false;
    if (position_ + count > static_cast<int64_t>(bytes_.size())) {
      // Growing fills a gap left by a seek past the end with zero bytes; writes inside the file
      // overwrite and never shorten it.
      bytes_.resize(static_cast<std::size_t>(position_ + count), '\0');
    }
    std::memcpy(bytes_.data() + position_, data, static_cast<std::size_t>(count));
    position_ += count;
    return true;
  }
  bool SeekTo(int64_t offset) override {
    if (closed_ || offset < 0) return false;
    position_ = offset;
    return true;
  }
  int64_t SeekEnd() override {
    if (closed_) return -1;
    position_ = static_cast<int64_t>(bytes_.size());
    return position_;
  }
  bool Close() override {
    closed_ = true;
    return true;
  }

  const std::string& bytes() const { return bytes_; }
  bool closed() const { return closed_; }

  // A negative limit means none, and a chunk of 0 leaves the read size alone.
  int64_t readLimit = -1;
  int64_t writeLimit = -1;
  int64_t chunk = 0;

 private:
  std::string bytes_;
  int64_t position_ = 0;
  bool closed_ = false;
};

}  // namespace street_test
