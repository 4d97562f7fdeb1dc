#pragma once

// A second, independent reading of the street text and map information
// rules, byte by byte, for the tests and fuzz targets to hold the readers
// and writers against.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace street_test {

inline bool White(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool Digit(char c) { return c >= '0' && c <= '9'; }

// The whitespace-separated words of a text.
inline std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && White(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !White(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// From word n (1 = first) to the end of the text, inner and trailing
// whitespace kept; empty when there are fewer words.
inline std::string_view FromWord(std::string_view text, int n) {
  std::size_t i = 0;
  while (i < text.size() && White(text[i])) ++i;
  for (int w = 1; w < n; ++w) {
    while (i < text.size() && !White(text[i])) ++i;
    while (i < text.size() && White(text[i])) ++i;
  }
  return text.substr(i);
}

// An optional minus sign and decimal digits after whitespace, keeping the
// low 32 bits. False when there is no such integer at `pos`.
inline bool Integer(std::string_view text, std::size_t& pos, uint32_t& bits) {
  std::size_t i = pos;
  while (i < text.size() && White(text[i])) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  if (i >= text.size() || !Digit(text[i])) return false;
  uint32_t value = 0;
  for (; i < text.size() && Digit(text[i]); ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  bits = negative ? 0u - value : value;
  pos = i;
  return true;
}

inline int16_t Low16(uint32_t bits) { return static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu)); }

// The lines of a file as the line reader hands them out: each ends with
// its LF; the bytes after the last LF are no line.
inline std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      lines.push_back(bytes.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  return lines;
}

// A line as a zero-terminated text: up to its first zero byte.
inline std::string_view AsText(std::string_view line) {
  std::size_t zero = line.find('\0');
  return zero == std::string_view::npos ? line : line.substr(0, zero);
}

// A text field of an address record as the street text shows it: its
// text without whitespace, "." when nothing is left.
inline std::string Shown(std::string_view record, std::size_t at, std::size_t width) {
  std::string text;
  for (char c : AsText(record.substr(at, width))) {
    if (!White(c)) text += c;
  }
  return text.empty() ? "." : text;
}

// A real as the map information file gives it back: "%.2lf", read as a
// number; a text that is not a number ("inf", "nan") reads as 0.
inline double Rounded(double value) {
  if (!std::isfinite(value)) return 0.0;
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::strtod(text, nullptr);
}

// Little-endian integers at a byte offset.
inline int16_t Int16At(std::string_view bytes, std::size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

inline int32_t Int32At(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<int32_t>(value);
}

}  // namespace street_test
