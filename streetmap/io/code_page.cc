#include "streetmap/io/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace streetmap {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at the start of `text`, 0 when
// it does not begin with one (overlong forms and surrogates included).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char first = byte(0);
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return continuation(1) ? 2 : 0;
  if (first >= 0xE0 && first <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (first == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (first == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (first >= 0xF0 && first <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (first == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (first == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// Runs the converter over `in`, appending to `out`. Stops at the first
// byte it cannot convert; gives the number of input bytes converted.
std::size_t Convert(iconv_t converter, std::string_view in, std::string& out, bool& stopped) {
  char* inPointer = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char buffer[1024];
  stopped = false;
  while (inLeft > 0) {
    char* outPointer = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPointer - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      stopped = true;
      break;
    }
  }
  if (!stopped) {
    // The shift sequence that ends a stateful encoding.
    char* outPointer = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(converter, nullptr, nullptr, &outPointer, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPointer - buffer));
  }
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  return in.size() - inLeft;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The most bytes that one character takes in the encodings iconv knows
// that keep ASCII (UTF-8, GB18030, EUC-TW).
constexpr std::size_t kLongestCharacter = 4;

bool IsAscii(std::string_view text) {
  unsigned char all = 0;
  for (char c : text) all |= static_cast<unsigned char>(c);
  return all < 0x80;
}

}  // namespace

struct CodePage::Converters {
  iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
  // Each ASCII character is its own byte in the code page, both ways (not
  // so in EBCDIC, UTF-16, or Shift JIS, whose 0x5C is the yen sign): a text
  // of ASCII alone is then its own conversion, without iconv.
  bool asciiIsItself = false;
  ~Converters() {
    if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
    if (fromUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf8);
  }
};

std::unique_ptr<CodePage> CodePage::Open(const std::string& name, std::string& error) {
  auto converters = std::make_unique<Converters>();
  converters->toUtf8 = iconv_open("UTF-8", name.c_str());
  converters->fromUtf8 = iconv_open(name.c_str(), "UTF-8");
  if (name.empty() || converters->toUtf8 == reinterpret_cast<iconv_t>(-1) ||
      converters->fromUtf8 == reinterpret_cast<iconv_t>(-1)) {
    error = "unknown encoding '" + name + "' (see iconv --list)";
    return nullptr;
  }
  converters->asciiIsItself = true;
  for (int c = 0; c < 0x80 && converters->asciiIsItself; ++c) {
    const std::string one(1, static_cast<char>(c));
    std::string there;
    std::string back;
    bool stopped = false;
    bool backStopped = false;
    Convert(converters->fromUtf8, one, there, stopped);
    Convert(converters->toUtf8, one, back, backStopped);
    converters->asciiIsItself = !stopped && !backStopped && there == one && back == one;
  }
  return std::unique_ptr<CodePage>(new CodePage(name, std::move(converters)));
}

CodePage::CodePage(std::string name, std::unique_ptr<Converters> converters)
    : name_(std::move(name)), converters_(std::move(converters)) {}

CodePage::~CodePage() = default;

std::string CodePage::ToUtf8(std::string_view bytes) const {
  if (converters_->asciiIsItself && IsAscii(bytes)) return std::string(bytes);
  std::string converted;
  converted.reserve(bytes.size() * 2);
  while (!bytes.empty()) {
    bool stopped = false;
    std::size_t done = Convert(converters_->toUtf8, bytes, converted, stopped);
    bytes.remove_prefix(done);
    if (stopped) {
      converted += kReplacement;
      bytes.remove_prefix(1);
    }
  }
  // iconv writes valid UTF-8; this keeps the promise should a converter not.
  std::string checked;
  checked.reserve(converted.size());
  std::string_view rest = converted;
  while (!rest.empty()) {
    std::size_t length = Utf8SequenceLength(rest);
    if (length == 0) {
      checked += kReplacement;
      length = 1;
    } else {
      checked.append(rest.data(), length);
    }
    rest.remove_prefix(length);
  }
  return checked;
}

bool CodePage::ToUtf8Exactly(std::string_view bytes, std::string& utf8, std::size_t& badOffset) const {
  if (converters_->asciiIsItself && IsAscii(bytes)) {
    utf8.assign(bytes);
    return true;
  }
  utf8.clear();
  bool stopped = false;
  const std::size_t done = Convert(converters_->toUtf8, bytes, utf8, stopped);
  if (IsValidUtf8(utf8)) {
    if (stopped) badOffset = done;
    return !stopped;
  }
  // The converter let through what is no character (glibc's UTF-8 takes
  // F7 B7 B7 B7, past U+10FFFF): the bytes again one character at a time,
  // each the shortest run of bytes that gives valid UTF-8.
  utf8.clear();
  std::string one;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = 1;
    for (; length <= kLongestCharacter && length <= bytes.size() - at; ++length) {
      one.clear();
      Convert(converters_->toUtf8, bytes.substr(at, length), one, stopped);
      if (!stopped && !one.empty() && IsValidUtf8(one)) break;
    }
    if (length > kLongestCharacter || length > bytes.size() - at) {
      badOffset = at;
      return false;
    }
    utf8 += one;
    at += length;
  }
  return true;
}

bool CodePage::KeepsAscii() const { return converters_->asciiIsItself; }

bool CodePage::FromUtf8(std::string_view utf8, std::string& bytes, std::size_t& badOffset) const {
  if (converters_->asciiIsItself && IsAscii(utf8)) {
    bytes.assign(utf8);
    return true;
  }
  bytes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = Utf8SequenceLength(utf8.substr(at));
    if (length == 0) {
      badOffset = at;
      return false;
    }
    at += length;
  }
  bool stopped = false;
  std::size_t done = Convert(converters_->fromUtf8, utf8, bytes, stopped);
  if (stopped) {
    badOffset = done;
    return false;
  }
  return true;
}

}  // namespace streetmap
