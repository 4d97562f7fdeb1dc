#pragma once
// Small helpers that the checks share to find numbers in a line and to
// show the bytes of a file in a message.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace streetmap {

// A value of a file in double quotes, as street::VisibleValue shows it:
// control bytes visible, cut after 80 bytes with its length said.
std::string Quoted(std::string_view text);
// A value of a map's file (a street name, a suffix, a title): its bytes
// are characters of the code page of street files (kDefaultCodePage), shown
// in UTF-8 in double quotes as Quoted shows them.
std::string QuotedMapText(std::string_view bytes);
// One byte of a map's file, a character of that code page, in single quotes.
std::string Character(char c);

// The integer at `pos` as the scans read it (whitespace skipped, an
// optional minus sign, digits): `start` is where it begins and `pos` moves
// past it. False, with `pos` unchanged, when there is none.
bool FindInteger(std::string_view text, std::size_t& pos, std::size_t& start);

// The value of an integer text, held at +-10^15 so that none overflows.
int64_t IntegerValue(std::string_view number);

// What a 16-bit field keeps of a value: its low 16 bits.
inline int16_t Low16(int64_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}
// The values a 16-bit field holds, as the messages name them: "-32768..32767".
inline std::string Int16Range() {
  return std::to_string(std::numeric_limits<int16_t>::min()) + ".." +
         std::to_string(std::numeric_limits<int16_t>::max());
}

}  // namespace streetmap
