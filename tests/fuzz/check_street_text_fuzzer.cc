// Any bytes as a street text file for `streetmap check`: no crash; an
// error exactly when mapgen's reader refuses a line, the first error on
// that line, and otherwise the reader's tables and address records; every
// diagnostic at a line of the file and a column of that line, and any
// segment it names one of the map; a file of a GIS format named as such in
// one error of the whole file. The same bytes as a map information
// file: no crash, and a place on one of its lines. The address checks add
// warnings only, each at a segment of the map, to what the reading gives.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/only_warnings_added.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/gis_file_kind.h"
#include "streetmap/check/street_map.h"
#include "support/check_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string difference = street_test::CheckAgreesWithReader(text);
  if (!difference.empty()) std::fprintf(stderr, "%s\n", difference.c_str());
  FUZZ_CHECK(difference.empty());

  streetmap::DiagnosticList report;
  const streetmap::StreetMap map =
      streetmap::ReadStreetTextMap(text, "streets.txt", std::optional<std::string_view>(text), "mapinfo.txt", report,
                                   streetmap::LimitCut::refuse, {}, streetmap::AddressChecks::run);
  streetmap::DiagnosticList reading;
  streetmap::ReadStreetTextMap(text, "streets.txt", std::optional<std::string_view>(text), "mapinfo.txt", reading);
  FUZZ_CHECK(street_test::OnlyWarningsAdded(report.Items(), reading.Items()));
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const streetmap::Diagnostic& item : report.Items()) {
    FUZZ_CHECK(!item.message.empty());
    FUZZ_CHECK(item.segment >= -1 && item.segment < map.SegmentCount());
    if (item.fileName == "mapinfo.txt") {
      FUZZ_CHECK(item.line >= 0 && item.line <= 7);
      continue;
    }
    // The one error that names a GIS file is about the whole file.
    if (item.line == 0 && streetmap::GisFileKind(text, "streets.txt") != nullptr) {
      FUZZ_CHECK(item.column == 0 && item.severity == streetmap::Severity::error);
      continue;
    }
    FUZZ_CHECK(item.line >= 1 && item.line <= lines);
    FUZZ_CHECK(item.column >= 1 && item.column <= 205);
    if (item.segment >= 0) FUZZ_CHECK(map.lineNumbers[static_cast<std::size_t>(item.segment)] == item.line);
  }
  FUZZ_CHECK(map.lineNumbers.size() == static_cast<std::size_t>(map.SegmentCount()));
  FUZZ_CHECK(map.addresses.size() == static_cast<std::size_t>(map.SegmentCount()));
  return 0;
}
