/*
 * Splits and edits text by the shared whitespace table, and gives bytes a form fit for a terminal.
 * GetWord and FieldText return views into the caller's bytes, which must outlive the result; the
 * edits work in place on zero-terminated text and never lengthen it. VisibleValue relies on
 * Utf8Sequence to tell characters from stray bytes and on VisibleForm to spell out controls.
 */
#include "common/text_utils.h"

#include <cstdint>
#include <cstring>

namespace street {

std::string_view GetWord(std::string_view text, int n, bool restOfLine) {
  std::size_t pos = 0;
  auto skipWhitespace = [&] {
    while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
  };
  auto skipWord = [&] {
    while (pos < text.size() && !IsWhitespace(text[pos])) ++pos;
  };
  skipWhitespace();
  // Each turn passes one word and the gap after it: for n = 2, "ab  cd" moves pos from 0 to 2 and
  // then to 4. Past the last word pos stays at the end, which gives the empty text.
  for (int i = 1; i < n; ++i) {
    skipWord();
    skipWhitespace();
  }
  if (restOfLine) return text.substr(pos);
  std::size_t start = pos;
  skipWord();
  return text.substr(start, pos - start);
}

void ReplaceChar(char* text, char from, char to) {
  std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == from) text[i] = to;
  }
}

int CountChar(std::string_view text, char ch) {
  int count = 0;
  for (char c : text) {
    if (c == '\0') break;
    if (c == ch) ++count;
  }
  return count;
}

void StripWhitespace(char* text) {
  // out never runs ahead of in, so no byte is overwritten before it is read.
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (!IsWhitespace(*in)) *out++ = *in;
  }
  *out = '\0';
}

void UpperCase(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

std::string_view FieldText(const char* field, std::size_t size) {
  const void* zero = std::memchr(field, '\0', size);
  std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
  return std::string_view(field, length);
}

std::size_t VisibleForm(unsigned char byte, char (&form)[5]) {
  std::size_t length = 0;
  if (byte == 127) {
    form[length++] = '^';
    form[length++] = '?';
  } else if ((byte < 32 && byte != '\t') || (byte >= 128 && byte < 160)) {
    if (byte >= 128) {
      form[length++] = 'M';
      form[length++] = '-';
    }
    form[length++] = '^';
    // The low five bits choose the letter: 0x9B gives 0x1B, which becomes [, and M-^[ with its
    // zero byte fills form exactly.
    form[length++] = static_cast<char>((byte & 0x1F) + '@');
  }
  form[length] = '\0';
  return length;
}

std::size_t Utf8Sequence(std::string_view bytes, std::size_t at, uint32_t& code) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char first = byteAt(at);
  std::size_t length = 0;
  uint32_t least = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, code = first & 0x1F, least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, code = first & 0x0F, least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, code = first & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // code is already written here, so it means nothing to a caller when the result is 0.
  if (bytes.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byteAt(at + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byteAt(at + k) & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80, whose code 0 is below 0x800, as well as surrogates
  // and codes past U+10FFFF.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string VisibleValue(std::string_view bytes, std::size_t maxBytes) {
  std::size_t cut = bytes.size();
  if (cut > maxBytes) {
    cut = maxBytes;
    // Back to the start of a UTF-8 character that the cut would split.
    for (std::size_t lead = cut; lead > 0 && cut - lead < 3;) {
      --lead;
      uint32_t code = 0;
      const std::size_t length = Utf8Sequence(bytes, lead, code);
      if (length > 0) {
        // With the cut at 80 and a two-byte character at 79, its end at 81 lies past the cut,
        // which moves back to 79.
        if (lead + length > cut) cut = lead;
        break;
      }
    }
  }
  std::string shown;
  shown.reserve(cut + 24);
  char form[5];
  for (std::size_t i = 0; i < cut;) {
    uint32_t code = 0;
    const std::size_t length = static_cast<unsigned char>(bytes[i]) >= 0x80 ? Utf8Sequence(bytes, i, code) : 0;
    if (length > 0 && i + length <= cut) {
      // A character of UTF-8 is shown as it is, but for the controls
      // U+0080 to U+009F.
      if (code < 0xA0) {
        VisibleForm(static_cast<unsigned char>(code), form);
        shown += form;
      } else {
        shown.append(bytes.substr(i, length));
      }
      i += length;
      continue;
    }
    // Bytes outside a well-formed character go one at a time, so a stray 0x9B still comes out as
    // M-^[.
    if (VisibleForm(static_cast<unsigned char>(bytes[i]), form) == 0) {
      shown += bytes[i];
    } else {
      shown += form;
    }
    ++i;
  }
  if (cut < bytes.size()) {
    shown += "... (";
    shown += std::to_string(bytes.size());
    shown += " bytes)";
  }
  return shown;
}

}  // namespace street
