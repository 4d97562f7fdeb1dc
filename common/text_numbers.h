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
// The digit's value, or above 9 for any other character (the zero byte
// included): one unsigned test a character.
inline uint32_t DigitValue(char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c)) - uint32_t{'0'}; }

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

// ScanInteger over a zero-terminated text, from `at`, which it moves past
// the number: the zero byte ends the text, so the walk needs no length.
inline bool ScanIntegerAt(const char*& at, uint32_t& bits) {
  const char* p = at;
  while (IsWhitespace(*p)) ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  uint32_t digit = DigitValue(*p);
  if (digit > 9) return false;
  uint32_t value = 0;
  do {
    value = value * 10u + digit;
    digit = DigitValue(*++p);
  } while (digit <= 9);
  bits = negative ? 0u - value : value;
  at = p;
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
// max(width, 11) characters. Here in full, so that the writers of street
// text and of messages, which write several numbers a line, have it inline.
inline char* FormatInteger(int32_t value, int width, char* out) {
  static constexpr uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int count = 1;
  while (count < 10 && magnitude >= kPowersOfTen[count]) ++count;
  for (int length = count + (value < 0 ? 1 : 0); length < width; ++length) *out++ = ' ';
  if (value < 0) *out++ = '-';
  // The digits go straight to their places, from the lowest up, two at a time.
  char* const end = out + count;
  char* digit = end;
  while (magnitude >= 100) {
    const uint32_t pair = magnitude % 100u;
    magnitude /= 100u;
    digit -= 2;
    digit[0] = kPairs[2 * pair];
    digit[1] = kPairs[2 * pair + 1];
  }
  if (magnitude >= 10) {
    digit[-2] = kPairs[2 * magnitude];
    digit[-1] = kPairs[2 * magnitude + 1];
  } else {
    digit[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

// The real number at the start of a text, blanks and tabs skipped; a text
// that does not start with a number gives 0.
double ConvertReal(std::string_view text);

}  // namespace street
