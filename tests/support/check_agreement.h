#pragma once
// What `streetmap check` reads from a street text, held against mapgen's
// own reader core over the same bytes: an error exactly when the reader
// refuses a line, the first error on the refused line, and otherwise the
// same tables and address records.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/address_file.h"
#include "common/line_reader.h"
#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/gis_file_kind.h"
#include "streetmap/check/street_map.h"

namespace street_test {

// Empty when both agree, else what differs.
inline std::string CheckAgreesWithReader(std::string_view text) {
  auto segments = std::make_unique<street::SegmentTable>();
  auto names = std::make_unique<street::NameTable>();
  street::MemoryByteSource source(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  std::vector<uint8_t> chunk(4096);
  street::LineReader reader(chunk);
  reader.Attach(source);
  street::AddressRecordList addresses;
  street::AddressRecord current{};
  char line[street::kStreetLineBufferSize];
  const street::StreetTextResult result =
      street::ReadStreetLines(reader, *segments, *names, addresses, current, true, line);

  // A file of a GIS format is named as such by check, in one error of the
  // whole file, whatever mapgen would make of it.
  if (streetmap::GisFileKind(text, "streets.txt") != nullptr) return "";

  streetmap::DiagnosticList report;
  // mapgen leaves out the lines past a limit, as check does when told to.
  const streetmap::StreetMap map =
      streetmap::ReadStreetTextMap(text, "streets.txt", std::nullopt, "", report, streetmap::LimitCut::take);
  int firstError = 0;
  for (const streetmap::Diagnostic& item : report.Items()) {
    if (item.severity == streetmap::Severity::error && (firstError == 0 || item.line < firstError)) {
      firstError = item.line;
    }
  }
  if (result.error != street::StreetTextError::none) {
    if (firstError == result.lineNumber) return "";
    return "the reader refuses line " + std::to_string(result.lineNumber) + ", the first error of check is on line " +
           std::to_string(firstError);
  }
  if (firstError != 0) return "the reader takes the text, check has an error on line " + std::to_string(firstError);

  if (map.segments->lastSegment != segments->lastSegment) {
    return "lastSegment " + std::to_string(map.segments->lastSegment) + " against " +
           std::to_string(segments->lastSegment);
  }
  if (map.names->lastName != names->lastName) {
    return "lastName " + std::to_string(map.names->lastName) + " against " + std::to_string(names->lastName);
  }
  for (int i = 0; i <= segments->lastSegment; ++i) {
    const street::StreetSegment& a = map.segments->records[i];
    const street::StreetSegment& b = segments->records[i];
    if (a.coord1 != b.coord1 || a.coord2 != b.coord2 || a.coord3 != b.coord3 || a.coord4 != b.coord4 ||
        a.nameIndex != b.nameIndex || a.classBits != b.classBits) {
      return "segment " + std::to_string(i) + " differs";
    }
  }
  for (int n = 0; n <= names->lastName; ++n) {
    if (std::memcmp(map.names->entries[n], names->entries[n], street::kNameEntrySize) != 0) {
      return "name entry " + std::to_string(n) + " differs";
    }
  }
  if (map.addresses.size() != addresses.records.size()) return "a different number of address records";
  for (std::size_t i = 0; i < addresses.records.size(); ++i) {
    uint8_t a[street::kAddressRecordSize], b[street::kAddressRecordSize];
    street::EncodeAddressRecord(map.addresses[i], a);
    street::EncodeAddressRecord(addresses.records[i], b);
    if (std::memcmp(a, b, sizeof a) != 0) return "address record " + std::to_string(i) + " differs";
  }
  return "";
}

}  // namespace street_test
