/*
 * Finds integers in a line and works out their values as separate steps, so a check keeps the
 * number's own text and place for its message.
 */
#include "streetmap/check/check_text.h"

#include <algorithm>

#include "common/text_utils.h"

namespace streetmap {

std::string Quoted(std::string_view text) { return '"' + street::VisibleValue(text) + '"'; }

std::string Character(char c) { return "'" + street::VisibleValue(std::string_view(&c, 1)) + "'"; }

bool FindInteger(std::string_view text, std::size_t& pos, std::size_t& start) {
  std::size_t at = pos;
  while (at < text.size() && street::IsWhitespace(text[at])) ++at;
  start = at;
  if (at < text.size() && text[at] == '-') ++at;
  // A lone minus sign is no number: for " -x" `start` is already 1, but `pos` stays 0.
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  pos = at;
  return true;
}

int64_t IntegerValue(std::string_view number) {
  const bool negative = !number.empty() && number[0] == '-';
  int64_t value = 0;
  if (number.size() <= 16) {  // at most 15 digits and a sign: no clamp needed
    for (char c : number.substr(negative ? 1 : 0)) value = value * 10 + (c - '0');
    return negative ? -value : value;
  }
  for (char c : number.substr(negative ? 1 : 0)) {
    // Held after each digit, the value is at most 10^15, so the next step reaches at most 10^16 +
    // 9 and cannot overflow.
    value = std::min<int64_t>(value * 10 + (c - '0'), 1000000000000000);
  }
  return negative ? -value : value;
}

}  // namespace streetmap
