#include "streetmap/check/check_text.h"

#include <algorithm>

#include <memory>

#include "common/text_utils.h"
#include "streetmap/io/code_page.h"

namespace streetmap {
namespace {

// The bytes as characters of the code page of street files, shown as
// VisibleValue shows UTF-8: cut after kShownValueBytes bytes (characters).
std::string VisibleMapText(std::string_view bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return street::VisibleValue(bytes);
  }
  // One converter for each thread that shows a value (iconv's are not to be shared).
  thread_local const std::unique_ptr<CodePage> codePage = [] {
    std::string error;
    return CodePage::Open(kDefaultCodePage, error);
  }();
  if (!codePage) return street::VisibleValue(bytes);
  const std::string_view kept = bytes.substr(0, street::kShownValueBytes);
  std::string shown = street::VisibleValue(codePage->ToUtf8(kept), std::string::npos);
  if (kept.size() < bytes.size()) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

}  // namespace

std::string Quoted(std::string_view text) { return '"' + street::VisibleValue(text) + '"'; }

std::string QuotedMapText(std::string_view bytes) { return '"' + VisibleMapText(bytes) + '"'; }

std::string Character(char c) { return "'" + VisibleMapText(std::string_view(&c, 1)) + "'"; }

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
