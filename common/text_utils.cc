#include "common/text_utils.h"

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
    form[length++] = static_cast<char>((byte & 0x1F) + '@');
  }
  form[length] = '\0';
  return length;
}

std::string VisibleValue(std::string_view bytes, std::size_t maxBytes) {
  std::size_t cut = bytes.size();
  if (cut > maxBytes) {
    cut = maxBytes;
    // Back to the lead byte of a UTF-8 sequence that starts at most three
    // bytes before the cut and reaches past it.
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && (byteAt(lead) & 0xC0) == 0x80) --lead;
    const unsigned char first = byteAt(lead);
    const std::size_t length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (first >= 0xC0 && first < 0xF8 && lead + length > cut) cut = lead;
  }
  std::string shown;
  shown.reserve(cut + 24);
  for (std::size_t i = 0; i < cut; ++i) {
    char form[5];
    if (VisibleForm(static_cast<unsigned char>(bytes[i]), form) == 0) {
      shown += bytes[i];
    } else {
      shown += form;
    }
  }
  if (cut < bytes.size()) {
    shown += "... (";
    shown += std::to_string(bytes.size());
    shown += " bytes)";
  }
  return shown;
}

}  // namespace street
