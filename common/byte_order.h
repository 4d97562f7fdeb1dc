// Byte order: little-endian 16- and 32-bit integers read from and written
// to byte arrays, as every binary field of the street file holds them.
#pragma once

#include <cstdint>

namespace street {

// Little-endian integers on byte arrays, built from shifts so that the
// layout reads off the code.
inline int16_t GetInt16Le(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

inline uint16_t GetUint16Le(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline int32_t GetInt32Le(const uint8_t* bytes) {
  uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                   (static_cast<uint32_t>(bytes[2]) << 16) |
                   (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

inline void PutUint16Le(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutInt16Le(uint8_t* bytes, int16_t value) {
  PutUint16Le(bytes, static_cast<uint16_t>(value));
}

inline void PutInt32Le(uint8_t* bytes, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  bytes[0] = static_cast<uint8_t>(bits & 0xFF);
  bytes[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
  bytes[2] = static_cast<uint8_t>((bits >> 16) & 0xFF);
  bytes[3] = static_cast<uint8_t>(bits >> 24);
}

}  // namespace street
