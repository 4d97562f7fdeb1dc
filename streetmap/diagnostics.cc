/*
 * Counts diagnostics by severity and formats one as a line of text; the counts are taken from the
 * list at each call, so adding an item updates nothing else.
 */
#include "streetmap/diagnostics.h"

#include <algorithm>

namespace streetmap {

int DiagnosticList::ErrorCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](const Diagnostic& d) { return d.severity == Severity::error; }));
}

int DiagnosticList::WarningCount() const {
  return static_cast<int>(items_.size()) - ErrorCount();
}

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string text = diagnostic.fileName;
  if (diagnostic.line > 0) {
    text += ':' + std::to_string(diagnostic.line);
    if (diagnostic.column > 0) text += ':' + std::to_string(diagnostic.column);
  }
  text += diagnostic.severity == Severity::error ? ": error: " : ": warning: ";
  text += diagnostic.message;
  return text;
}

}  // namespace streetmap
