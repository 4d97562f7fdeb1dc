/*
 * Reads real numbers out of text and writes integers as right-aligned columns. Both readers
 * measure the number with RealLength and hand just that stretch to strtod through RealValue, so
 * the rules here decide where a number ends: "0x10" reads as 0 and stops at the x. ScanReal moves
 * the caller's position and reports failure, while ConvertReal gives 0.0 instead.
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
  // Digits on either side of the point will do, so "5." and ".5" are numbers, but "-" and "." are
  // not.
  if (digits == 0) return 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exponent = pos + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    // Without a digit the exponent is left out: "12e+" has length 2, and the "e+" stays unread.
    if (exponent < text.size() && detail::IsDigit(text[exponent])) {
      while (exponent < text.size() && detail::IsDigit(text[exponent])) ++exponent;
      pos = exponent;
    }
  }
  return pos - start;
}

double RealValue(std::string_view number) {
  char local[128];
  // strtod needs a zero byte, which a view need not have. Up to 127 characters leave room for it.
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
  // On failure neither value nor pos has changed, not even past the whitespace.
  value = RealValue(text.substr(at, length));
  pos = at + length;
  return true;
}

char* FormatInteger(int32_t value, int width, char* out) {
  static constexpr uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // Negated as unsigned, since -2147483648 has no positive int32_t.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Starting at 1 gives zero its one digit.
  int count = 1;
  while (count < 10 && magnitude >= kPowersOfTen[count]) ++count;
  // The sign counts towards the width: -42 in 5 columns gets two blanks. A longer number is
  // written whole, beyond the width.
  for (int length = count + (value < 0 ? 1 : 0); length < width; ++length) *out++ = ' ';
  if (value < 0) *out++ = '-';
  // The digits go straight to their places, from the lowest up, two at a time.
  char* const end = out + count;
  char* digit = end;
  // 12345 puts down 45, then 23, and leaves 1 for the single digit below.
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
  // No zero byte is written; the caller goes on from here or ends the text itself.
  return end;
}

double ConvertReal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::size_t length = RealLength(text, at);
  return length == 0 ? 0.0 : RealValue(text.substr(at, length));
}

}  // namespace street
