// Any bytes as a street file for `streetmap info` and `check`: no crash;
// an error exactly when the loader refuses the file (as mapdump does); a
// file that starts with the word Street is read as a street file; one
// address record per segment or none; any segment a diagnostic names is
// one of the map; the address checks add warnings only, each at a segment.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/only_warnings_added.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto segments = std::make_unique<street::SegmentTable>();
  auto names = std::make_unique<street::NameTable>();
  street::MapInfo info{};
  street::StreetFileLoad load{};
  street::MemoryByteSource source(std::span(data, size));
  const street::LoadResult result = street::LoadStreetFile(source, *segments, *names, info, load);

  streetmap::DiagnosticList report;
  const streetmap::StreetMap map =
      streetmap::ReadStreetFileMap(bytes, "town.str", report, streetmap::AddressChecks::run);
  streetmap::DiagnosticList reading;
  streetmap::ReadStreetFileMap(bytes, "town.str", reading);
  FUZZ_CHECK(street_test::OnlyWarningsAdded(report.Items(), reading.Items()));
  FUZZ_CHECK((report.ErrorCount() > 0) == (result != street::LoadResult::ok));
  FUZZ_CHECK(report.ErrorCount() <= 1);
  FUZZ_CHECK(map.addresses.empty() || map.addresses.size() == static_cast<std::size_t>(map.SegmentCount()));
  for (const streetmap::Diagnostic& item : report.Items()) {
    FUZZ_CHECK(!item.message.empty());
    FUZZ_CHECK(item.segment >= -1 && item.segment < map.SegmentCount());
  }
  if (result == street::LoadResult::ok) {
    FUZZ_CHECK(map.SegmentCount() == segments->lastSegment + 1 && map.NameCount() == names->lastName + 1);
    // Told apart from a street text by its first bytes.
    streetmap::DiagnosticList again;
    const streetmap::StreetMap input = streetmap::ReadMapInput(bytes, "town.str", std::nullopt, "", again,
                                                               streetmap::LimitCut::refuse, {},
                                                               streetmap::AddressChecks::run);
    FUZZ_CHECK(input.source == streetmap::MapSourceKind::streetFile);
    FUZZ_CHECK(again.Items().size() == report.Items().size());
  }
  return 0;
}
