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
  // "file:line:column: warning: " made in one piece, the file name in it
  // when it is of a usual length: two numbers of at most 11 characters and
  // the longer of the two words fit well behind it.
  constexpr std::size_t kNameRoom = 80;
  char place[kNameRoom + 48];
  char* end = place;
  if (diagnostic.fileName.size() <= kNameRoom) {
    std::memcpy(place, diagnostic.fileName.data(), diagnostic.fileName.size());
    end += diagnostic.fileName.size();
  } else {
    out += diagnostic.fileName;
  }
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
