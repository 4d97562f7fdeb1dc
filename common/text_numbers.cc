/*
 * Reads real numbers in two steps: RealLength measures the prefix that fits the format's own
 * grammar, and RealValue hands just those bytes to strtod. So strtod never meets a hexadecimal
 * form, inf or nan: of "0x10" it gets only "0". ScanReal and ConvertReal share both steps and
 * differ in what they skip first and how they report a missing number.
 */
#include "common/text_numbers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/text_utils.h"

namespace street {
namespace {

// Length of the real number that starts at `start`, or 0 when there is none.
std::size_t RealLength(std::string_view text, std::size_t start) {
  std::size_t pos = start;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t digits = 0;
  while (pos < text.size() && detail::IsDigit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && detail::IsDigit(text[pos])) ++pos, ++digits;
  }
  // Digits on one side of the point are enough, so "5." and ".5" pass, while a lone sign or point
  // does not.
  if (digits == 0) return 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exponent = pos + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && detail::IsDigit(text[exponent])) {
      while (exponent < text.size() && detail::IsDigit(text[exponent])) ++exponent;
      // The exponent counts only once it has a digit: "12e+" has length 2, and reading resumes at
      // the e.
      pos = exponent;
    }
  }
  return pos - start;
}

double RealValue(std::string_view number) {
  char local[128];
  // strtod needs a closing zero byte, which a view does not promise, hence the copy.
  if (number.size() < sizeof local) {
    std::memcpy(local, number.data(), number.size());
    local[number.size()] = '\0';
    return std::strtod(local, nullptr);
  }
  std::string copy(number);  // only for numbers of absurd length
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

bool ScanReal(std::string_view text, std::size_t& pos, double& value) {
  std::size_t at = pos;
  SkipWhitespace(text, at);
  std::size_t length = RealLength(text, at);
  if (length == 0) return false;
  value = RealValue(text.substr(at, length));
  pos = at + length;
  return true;
}

double ConvertReal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::size_t length = RealLength(text, at);
  return length == 0 ? 0.0 : RealValue(text.substr(at, length));
}

}  // namespace street
