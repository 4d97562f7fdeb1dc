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

}  // namespace street
