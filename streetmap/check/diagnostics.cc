/*
 * Builds the one-line text of a diagnostic. FormatDiagnostic calls AppendDiagnostic, which makes
 * room in a string for WriteDiagnostic to fill through a raw pointer; nothing checks that room, so
 * the header's size bound must cover all that is written.
 */
#include "streetmap/check/diagnostics.h"

#include <cstring>
#include <string_view>

#include "common/text_numbers.h"

namespace streetmap {
namespace {

constexpr std::string_view kError = ": error: ";
constexpr std::string_view kWarning = ": warning: ";
static_assert(kWarning.size() <= kDiagnosticWordRoom && kError.size() <= kDiagnosticWordRoom);

}  // namespace

char* WriteDiagnostic(const Diagnostic& diagnostic, Severity severity, char* out) {
  std::memcpy(out, diagnostic.fileName.data(), diagnostic.fileName.size());
  out += diagnostic.fileName.size();
  if (diagnostic.line > 0) {
    *out++ = ':';
    out = street::FormatInteger(diagnostic.line, 0, out);
    if (diagnostic.column > 0) {
      *out++ = ':';
      out = street::FormatInteger(diagnostic.column, 0, out);
    }
  }
  // Each word in a copy of its constant size, which the compiler writes as
  // a few moves.
  if (severity == Severity::error) {
    std::memcpy(out, kError.data(), kError.size());
    out += kError.size();
  } else {
    std::memcpy(out, kWarning.data(), kWarning.size());
    out += kWarning.size();
  }
  std::memcpy(out, diagnostic.message.data(), diagnostic.message.size());
  return out + diagnostic.message.size();
}

void AppendDiagnostic(const Diagnostic& diagnostic, std::string& out) {
  const std::size_t start = out.size();
  // Grown to the bound, then cut to what was written: "a.txt", 17, 5, error, "x" reserves 5 + 24 +
  // 11 + 1 = 41 characters and keeps the 20 of "a.txt:17:5: error: x".
  out.resize(start + DiagnosticSizeBound(diagnostic));
  const char* end = WriteDiagnostic(diagnostic, diagnostic.severity, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string text;
  AppendDiagnostic(diagnostic, text);
  return text;
}

}  // namespace streetmap
