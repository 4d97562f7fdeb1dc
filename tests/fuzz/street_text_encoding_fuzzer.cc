// Any bytes as a street text of UTF-8 for `--encoding UTF-8`: no crash;
// the converted text keeps every line and is no longer than the input;
// one error per '?' the conversion puts in, each at a line of the text
// and a column from 1; the converted text read back from CP437 converts to
// itself. Read as it is: at most one warning, at a line of the text.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_text_encoding.h"
#include "streetmap/io/code_page.h"

namespace {

std::unique_ptr<streetmap::CodePage> Open(const char* name) {
  std::string error;
  std::unique_ptr<streetmap::CodePage> codePage = streetmap::CodePage::Open(name, error);
  FUZZ_CHECK(codePage != nullptr);
  return codePage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::unique_ptr<streetmap::CodePage> utf8 = Open("UTF-8");
  static const std::unique_ptr<streetmap::CodePage> cp437 = Open("CP437");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));

  std::string converted;
  streetmap::DiagnosticList report;
  const int errors = streetmap::ConvertStreetText(text, "streets.txt", *utf8, *cp437, converted, report);
  FUZZ_CHECK(errors == report.ErrorCount() && report.WarningCount() == 0);
  FUZZ_CHECK(converted.size() <= text.size());
  FUZZ_CHECK(std::count(converted.begin(), converted.end(), '\n') == lines - 1);
  const auto marks = [](std::string_view bytes) { return std::count(bytes.begin(), bytes.end(), '?'); };
  FUZZ_CHECK(marks(converted) == marks(text) + errors);
  for (const streetmap::Diagnostic& item : report.Items()) {
    FUZZ_CHECK(item.line >= 1 && item.line <= lines && item.column >= 1 && !item.message.empty());
  }

  std::string again;
  streetmap::DiagnosticList none;
  FUZZ_CHECK(streetmap::ConvertStreetText(cp437->ToUtf8(converted), "streets.txt", *utf8, *cp437, again, none) == 0);
  FUZZ_CHECK(again == converted);

  streetmap::DiagnosticList warning;
  streetmap::WarnOfUtf8Text(text, "streets.txt", "CP437", warning);
  FUZZ_CHECK(warning.ErrorCount() == 0 && warning.WarningCount() <= 1);
  for (const streetmap::Diagnostic& item : warning.Items()) {
    FUZZ_CHECK(item.line >= 1 && item.line <= lines && item.column >= 1 && item.column <= 204);
  }
  return 0;
}
