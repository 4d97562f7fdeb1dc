#pragma once
// The fuzzer's bytes taken in order: past the end every byte is 0.

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return offset_ >= size_; }
  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  // Eight bytes, the first the highest.
  int64_t Integer() {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | Byte();
    return static_cast<int64_t>(value);
  }
  // The bits of eight bytes as a double: anything, NaN and infinities included.
  double AnyReal() {
    const uint64_t bits = static_cast<uint64_t>(Integer());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};
