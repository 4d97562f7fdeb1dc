#pragma once
// The property of a check that only adds warnings: a reading's diagnostics
// are a subsequence of those of the reading with the check, and each one
// the check adds is a warning about a segment.

#include <cstddef>
#include <vector>

#include "streetmap/check/diagnostics.h"

namespace street_test {

inline bool SameDiagnostic(const streetmap::Diagnostic& a, const streetmap::Diagnostic& b) {
  return a.fileName == b.fileName && a.line == b.line && a.column == b.column && a.severity == b.severity &&
         a.message == b.message && a.segment == b.segment;
}

inline bool OnlyWarningsAdded(const std::vector<streetmap::Diagnostic>& with,
                              const std::vector<streetmap::Diagnostic>& without) {
  std::size_t next = 0;
  for (const streetmap::Diagnostic& item : with) {
    if (next < without.size() && SameDiagnostic(item, without[next])) {
      ++next;
    } else if (item.severity != streetmap::Severity::warning || item.segment < 0) {
      return false;
    }
  }
  return next == without.size();
}

}  // namespace street_test
