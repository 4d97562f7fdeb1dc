// Any bytes as a class map are read exactly when an independent reading of
// their lines finds no fault, and the error names the line of the first
// fault; a map read gives each value the class its line says and any other
// value the class of the * line. ReadClassWord takes a word exactly when
// it is a number 0..127 written without a sign or a leading zero, then at
// most one letter a to j.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "streetmap/gis/class_map.h"

namespace {

using streetmap::ClassCode;
using streetmap::ClassWordResult;

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && Blank(text[first])) ++first;
  while (last > first && Blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The class of a word as street text writes one, told apart character by
// character.
std::optional<ClassCode> ExpectedWord(std::string_view word) {
  std::size_t digits = 0;
  while (digits < word.size() && Digit(word[digits])) ++digits;
  if (digits == 0 || digits > 3 || (digits > 1 && word[0] == '0')) return std::nullopt;
  int number = 0;
  for (std::size_t i = 0; i < digits; ++i) number = number * 10 + (word[i] - '0');
  if (number > 127) return std::nullopt;
  if (word.size() == digits) return ClassCode{number, 0};
  if (word.size() == digits + 1 && word[digits] >= 'a' && word[digits] <= 'j') {
    return ClassCode{number, word[digits] - 'a' + 1};
  }
  return std::nullopt;
}

void CheckWord(std::string_view word) {
  ClassCode code{-1, -1};
  const ClassWordResult result = streetmap::ReadClassWord(word, code);
  const std::optional<ClassCode> expected = ExpectedWord(word);
  FUZZ_CHECK((result == ClassWordResult::ok) == expected.has_value());
  if (expected) FUZZ_CHECK(code == *expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckWord(input);

  std::map<std::string, ClassCode, std::less<>> expected;
  std::optional<ClassCode> fallback;
  int faultLine = 0;
  std::string_view rest = input;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  for (int lineNumber = 1; !rest.empty() && faultLine == 0; ++lineNumber) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      faultLine = lineNumber;
      break;
    }
    const std::string_view value = Trim(line.substr(0, equals));
    const std::string_view afterEquals = line.substr(equals + 1);
    const std::string_view word = Trim(afterEquals.substr(0, afterEquals.find('#')));
    CheckWord(word);
    const std::optional<ClassCode> code = ExpectedWord(word);
    if (value.empty() || !code) {
      faultLine = lineNumber;
    } else if (value == "*") {
      if (fallback) faultLine = lineNumber;
      fallback = code;
    } else if (!expected.emplace(std::string(value), *code).second) {
      faultLine = lineNumber;
    }
  }

  streetmap::ClassMap map;
  std::string error;
  const bool read = streetmap::ParseClassMap(input, "fuzz.map", map, error);
  FUZZ_CHECK(read == (faultLine == 0));
  if (!read) {
    const std::string where = "fuzz.map:" + std::to_string(faultLine) + ": ";
    FUZZ_CHECK(error.compare(0, where.size(), where) == 0);
    return 0;
  }
  FUZZ_CHECK(map.Name() == "fuzz.map");
  FUZZ_CHECK(map.HasDefault() == fallback.has_value());
  for (const auto& [value, code] : expected) {
    const ClassCode* found = map.Find(value);
    FUZZ_CHECK(found != nullptr && *found == code);
    // A value that no line names: one with a byte more.
    const std::string other = value + '\x01';
    if (expected.count(other) == 0) {
      const ClassCode* otherFound = map.Find(other);
      FUZZ_CHECK(fallback ? otherFound != nullptr && *otherFound == *fallback : otherFound == nullptr);
    }
  }
  return 0;
}
