// Text utilities: the whitespace set, words of a text, and the small
// in-place edits the formats use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace street {

// Blank, tab, LF, CR and form feed. The vertical tab is not whitespace.
// A table, so that the test has no branch: the parsers make it for every
// character of a line.
inline constexpr auto kWhitespaceTable = [] {
  std::array<bool, 256> table{};
  for (char c : {' ', '\t', '\n', '\r', '\f'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
inline bool IsWhitespace(char c) { return kWhitespaceTable[static_cast<unsigned char>(c)]; }

// Whitespace, or the zero byte that ends a zero-terminated text: where a
// word of such a text ends. The walks of the line parsers stop at it with
// no test of the text's length.
inline constexpr auto kWordEndTable = [] {
  std::array<bool, 256> table = kWhitespaceTable;
  table[0] = true;
  return table;
}();
inline bool IsWordEnd(char c) { return kWordEndTable[static_cast<unsigned char>(c)]; }

// Word n of the text, counted from 1 (0 and below count as 1). With
// restOfLine the result runs from that word to the end of the text, inner
// and trailing whitespace included. Fewer than n words give the empty text.
std::string_view GetWord(std::string_view text, int n, bool restOfLine);

// Every position before the text's length, taken once at the start, that
// holds `from` becomes `to`; replacing by a zero byte ends the text at the
// first occurrence.
void ReplaceChar(char* text, char from, char to);

// The number of positions before the terminating zero byte that hold ch.
int CountChar(std::string_view text, char ch);

// Removes every whitespace character, not only those at the ends.
void StripWhitespace(char* text);

// a to z become A to Z; every other byte stays.
void UpperCase(char* text);

// The text into a field of `size` bytes: at most size - 1 characters, then
// zero bytes to the field's end. Fields are a few bytes wide: a loop costs
// less than a library call.
inline void CopyToField(std::string_view text, char* field, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) field[i] = i + 1 < size && i < text.size() ? text[i] : '\0';
}

// The text of a zero-terminated field of `size` bytes; a field without a
// zero byte gives all of its bytes.
std::string_view FieldText(const char* field, std::size_t size);

// The UTF-8 form of U+FEFF, which some editors put at the start of a file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the well-formed UTF-8 sequence of two to four bytes at
// `at`, 0 for none (an ASCII byte included); its code point into `code`.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t at, uint32_t& code);

// The visible form of one byte into `form`, zero-terminated, as cat -v
// shows a control character: ^@ to ^_ for 0 to 31 (but the tab), ^? for
// 127, M-^@ to M-^_ for 128 to 159. Gives 0 for a byte shown as it is.
std::size_t VisibleForm(unsigned char byte, char (&form)[5]);

// A value taken from a file or a layer, as a message shows it, so that a
// terminal never obeys it: every control byte in its visible form, and so
// the UTF-8 controls U+0080 to U+009F; the other characters of UTF-8 and
// the bytes from 160 on as they are. A value of more than `maxBytes` bytes
// is cut there, before a UTF-8 character that the cut would split, and
// followed by "... (N bytes)", N its whole length.
inline constexpr std::size_t kShownValueBytes = 80;
std::string VisibleValue(std::string_view bytes, std::size_t maxBytes = kShownValueBytes);

}  // namespace street
