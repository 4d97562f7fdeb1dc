#include "streetmap/check/diagnostics.h"

#include <charconv>

namespace streetmap {
namespace {

void AppendNumber(int value, std::string& out) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

void AppendDiagnostic(const Diagnostic& diagnostic, std::string& out) {
  out += diagnostic.fileName;
  if (diagnostic.line > 0) {
    out += ':';
    AppendNumber(diagnostic.line, out);
    if (diagnostic.column > 0) {
      out += ':';
      AppendNumber(diagnostic.column, out);
    }
  }
  out += diagnostic.severity == Severity::error ? ": error: " : ": warning: ";
  out += diagnostic.message;
}

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string text;
  AppendDiagnostic(diagnostic, text);
  return text;
}

}  // namespace streetmap
