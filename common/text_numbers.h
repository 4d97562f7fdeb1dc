// Numbers in text: integers and reals read and integers written by the
// rules of the street formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text_utils.h"

namespace street {

// Number reading as the street formats define it. An integer is an optional
// minus sign and decimal digits (no plus sign) and keeps the low bits of its
// value. A real is an optional sign, digits with an optional decimal point,
// and an optional exponent; inf, nan and hexadecimal forms are not numbers.
// Each Scan function skips whitespace first, reads at `pos` and advances it
// past the number; on failure it returns false and leaves `pos` and the
// target alone.
bool ScanReal(std::string_view text, std::size_t& pos, double& value);

// The integer readers are here in full, so that the line parsers, which
// read seven numbers a line, have them inline.
namespace detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool ScanInteger(std::string_view text, std::size_t& pos, uint32_t& bits) {
  if (pos >= text.size()) return false;
  // A walk by pointer: the parsers read seven numbers a line.
  const char* at = text.data() + pos;
  const char* const end = text.data() + text.size();
  while (at != end && IsWhitespace(*at)) ++at;
  bool negative = false;
  if (at != end && *at == '-') {
    negative = true;
    ++at;
  }
  if (at == end || !IsDigit(*at)) return false;
  uint32_t value = 0;
  while (at != end && IsDigit(*at)) {
    value = value * 10u + static_cast<uint32_t>(*at - '0');
    ++at;
  }
  bits = negative ? 0u - value : value;
  pos = static_cast<std::size_t>(at - text.data());
  return true;
}

}  // namespace detail

// Skips whitespace at `pos`, as a blank in a scan format does.
inline void SkipWhitespace(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
}

inline bool ScanInt32(std::string_view text, std::size_t& pos, int32_t& value) {
  uint32_t bits = 0;
  if (!detail::ScanInteger(text, pos, bits)) return false;
  value = static_cast<int32_t>(bits);
  return true;
}

inline bool ScanInt16(std::string_view text, std::size_t& pos, int16_t& value) {
  uint32_t bits = 0;
  if (!detail::ScanInteger(text, pos, bits)) return false;
  value = static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
  return true;
}

// Writes the integer as "%*d" does with that width: right-aligned in
// `width` characters, or as wide as it needs. Writes no zero byte and gives
// the position after the last character; `out` needs room for
// max(width, 11) characters.
char* FormatInteger(int32_t value, int width, char* out);

// The real number at the start of a text, blanks and tabs skipped; a text
// that does not start with a number gives 0.
double ConvertReal(std::string_view text);

}  // namespace street
