/*
 * Makes the keys under which street names are compared, and measures how far two texts differ.
 * StreetNameKey decodes a name character by character, raises its case and hands each finished
 * word to AppendWord, which shortens street types and joins the words. EditDistance decodes
 * through the same DecodeAt, so an accented letter counts as one character.
 */
#include "streetmap/locate/street_names.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace streetmap {
namespace {

// The code point at `i`, and in `length` its byte count; a byte that begins
// no valid sequence is taken alone, as itself.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  length = 1;
  if (first < 0x80) return first;
  std::size_t count = first >= 0xF0 && first < 0xF5 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
  if (count == 0 || text.size() - i < count) return first;
  char32_t value = first & (0x7F >> count);
  for (std::size_t k = 1; k < count; ++k) {
    // A broken sequence gives its first byte alone; length is still 1, so the caller goes on with
    // the next byte.
    if ((byte(i + k) & 0xC0) != 0x80) return first;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  length = count;
  return value;
}

char32_t UpperCaseLetter(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which has no case. "ÿ" (0xFF) stays as it is, since its capital
  // lies outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // à ... þ as À ... Þ
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void AppendWord(std::string_view word, std::string& key) {
  while (!word.empty() && word.back() == '.') word.remove_suffix(1);
  // Empty between two blanks or for a word of full stops only, so neither adds a blank to the key.
  if (word.empty()) return;
  for (const StreetTypeWord& row : kStreetTypeWords) {
    if (word == row.longForm || word == row.shortForm) {
      word = row.shortForm;
      break;
    }
  }
  if (!key.empty()) key += ' ';
  key += word;
}

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) points.push_back(DecodeAt(text, i, length));
  return points;
}

}  // namespace

std::string StreetNameKey(std::string_view utf8Name) {
  std::string key;
  std::string word;
  for (std::size_t i = 0, length = 0; i <= utf8Name.size(); i += length) {
    // The extra round at the end of the text closes the last word; the size is tested first, so no
    // character is read there.
    if (i == utf8Name.size() || IsBlank(utf8Name[i])) {
      AppendWord(word, key);
      word.clear();
      length = 1;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = DecodeAt(utf8Name, i, length);
    // A valid character from 0x80 up takes at least two bytes, so length 1 marks a stray byte.
    // Raising its case would turn a lone 0xE5 into "Å".
    if (length == 1 && c >= 0x80) {
      word += utf8Name[start];  // not UTF-8: the byte as it is
    } else {
      AppendUtf8(UpperCaseLetter(c), word);
    }
  }
  return key;
}

int EditDistance(std::string_view a, std::string_view b) {
  const std::vector<char32_t> x = CodePoints(a);
  const std::vector<char32_t> y = CodePoints(b);
  std::vector<int> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= y.size(); ++j) {
      // One row serves the whole table: the old row[j] is saved before it is overwritten, as the
      // next column needs it as its diagonal. "MIAN" against "MAIN" gives 2, as a swap counts as
      // two replacements.
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

}  // namespace streetmap
