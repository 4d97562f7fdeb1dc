#include "streetmap/check/street_text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/street_text_codec.h"
#include "common/text_utils.h"
#include "streetmap/check/check_text.h"

namespace streetmap {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The characters of a UTF-8 text.
std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuation(c); }));
}

// The first byte from 0x80 on at `from` or after it, or npos. Blocks of 64
// bytes are tested whole, which the compiler does many bytes at a time.
std::size_t FirstNonAscii(std::string_view text, std::size_t from) {
  constexpr std::size_t kBlock = 64;
  std::size_t at = from;
  for (; text.size() - at >= kBlock; at += kBlock) {
    unsigned char all = 0;
    for (std::size_t k = 0; k < kBlock; ++k) all |= static_cast<unsigned char>(text[at + k]);
    if (all >= 0x80) break;
  }
  for (; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80) return at;
  }
  return std::string_view::npos;
}

std::string Hex(uint32_t value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

// The errors of one line, at a column counted in characters, kept until
// the line is done and then given in the order of their columns.
struct LinePlace {
  const std::string& fileName;
  int line;
  std::vector<Diagnostic> errors;

  void Error(std::size_t charactersBefore, std::string message) {
    errors.push_back({fileName, line, static_cast<int>(charactersBefore) + 1, Severity::error, std::move(message), -1});
  }
  int Report(DiagnosticList& report) {
    std::stable_sort(errors.begin(), errors.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.column < b.column; });
    for (Diagnostic& error : errors) report.Add(std::move(error));
    return static_cast<int>(errors.size());
  }
};

// One line from `from` into UTF-8, each byte that begins no character of
// it as '?'; with `dropMark`, a byte-order mark at its start is left out.
void Decode(std::string_view line, const CodePage& from, bool dropMark, std::string& utf8, LinePlace& at) {
  utf8.clear();
  std::string piece;
  while (!line.empty()) {
    std::size_t bad = 0;
    const bool whole = from.ToUtf8Exactly(line, piece, bad);
    utf8 += piece;
    if (dropMark && utf8.starts_with(street::kUtf8ByteOrderMark)) utf8.erase(0, street::kUtf8ByteOrderMark.size());
    dropMark = false;
    if (whole) return;
    at.Error(Characters(utf8),
             "byte " + Hex(static_cast<unsigned char>(line[bad]), "0x%02X") + " is not " + from.Name() + " text");
    utf8 += '?';
    line.remove_prefix(bad + 1);
  }
}

// A line of UTF-8 into `to`, appended to `out`, each character that `to`
// lacks as '?'.
void Encode(std::string_view utf8, const CodePage& to, std::string& out, LinePlace& at) {
  std::string piece;
  std::size_t done = 0;
  while (done < utf8.size()) {
    const std::string_view rest = utf8.substr(done);
    std::size_t bad = 0;
    if (to.FromUtf8(rest, piece, bad)) {
      out += piece;
      return;
    }
    std::size_t ignored = 0;
    to.FromUtf8(rest.substr(0, bad), piece, ignored);  // the characters before it, which convert
    out += piece;
    uint32_t code = static_cast<unsigned char>(rest[bad]);
    std::size_t length = street::Utf8Sequence(rest, bad, code);
    if (length == 0) length = 1;
    at.Error(Characters(utf8.substr(0, done + bad)),
             "the character " + Quoted(rest.substr(bad, length)) + " (" + Hex(code, "U+%04X") + ") is not in " +
                 to.Name() + ", the code page the names are stored in");
    out += '?';
    done += bad + length;
  }
}

}  // namespace

int ConvertStreetText(std::string_view text, const std::string& fileName, const CodePage& from, const CodePage& to,
                      std::string& converted, DiagnosticList& report) {
  converted.clear();
  converted.reserve(text.size());
  int errors = 0;
  int lineNumber = 0;
  std::string utf8;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lineEnd = text.find('\n', start);
    const std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    ++lineNumber;
    // Both code pages keep ASCII: a line of it is its own conversion.
    if (FirstNonAscii(line, 0) == std::string_view::npos) {
      converted += line;
      continue;
    }
    LinePlace at{fileName, lineNumber, {}};
    Decode(line, from, lineNumber == 1, utf8, at);
    Encode(utf8, to, converted, at);
    errors += at.Report(report);
  }
  return errors;
}

void WarnOfUtf8Text(std::string_view text, const std::string& fileName, std::string_view codePageName,
                    DiagnosticList& report) {
  const std::size_t mark = text.starts_with(street::kUtf8ByteOrderMark) ? street::kUtf8ByteOrderMark.size() : 0;
  const std::size_t first = FirstNonAscii(text, mark);
  if (first == std::string_view::npos) return;
  // Every byte from 0x80 on must be part of a character of UTF-8.
  for (std::size_t at = first; at != std::string_view::npos; at = FirstNonAscii(text, at)) {
    uint32_t code = 0;
    const std::size_t length = street::Utf8Sequence(text, at, code);
    if (length == 0) return;
    at += length;
  }
  const std::string_view before = text.substr(0, first);
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  // On a line too long for the reading, at the place where it is cut.
  const std::size_t column =
      std::min<std::size_t>(Characters(before.substr(std::max(lineStart, mark))), street::kStreetLineMaxLength);
  report.Add({fileName, line, static_cast<int>(column) + 1, Severity::warning,
              "the text is UTF-8 (its first character of more than one byte stands here), but it is read as bytes "
              "of " + std::string(codePageName) + ", each such character as two or more others: give --encoding "
              "UTF-8 to convert the names",
              -1});
}

}  // namespace streetmap
