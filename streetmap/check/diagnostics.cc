#include "streetmap/check/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/text_numbers.h"

namespace streetmap {
namespace {

constexpr std::string_view kError = ": error: ";
constexpr std::string_view kWarning = ": warning: ";

}  // namespace

void AppendDiagnostic(const Diagnostic& diagnostic, std::string& out) {
  out += diagnostic.fileName;
  // ":line:column: warning: " made in one piece: two numbers of at most 11
  // characters and the longer of the two words fit well.
  char place[48];
  char* end = place;
  if (diagnostic.line > 0) {
    *end++ = ':';
    end = street::FormatInteger(diagnostic.line, 0, end);
    if (diagnostic.column > 0) {
      *end++ = ':';
      end = street::FormatInteger(diagnostic.column, 0, end);
    }
  }
  // Each word in a copy of its constant size.
  if (diagnostic.severity == Severity::error) {
    std::memcpy(end, kError.data(), kError.size());
    end += kError.size();
  } else {
    std::memcpy(end, kWarning.data(), kWarning.size());
    end += kWarning.size();
  }
  out.append(place, static_cast<std::size_t>(end - place));
  out += diagnostic.message;
}

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string text;
  AppendDiagnostic(diagnostic, text);
  return text;
}

}  // namespace streetmap
