// Any bytes as a street file for `streetmap info`: no crash; a file the
// loader takes gives a summary whose counts are the tables', whose box holds
// every end point, and whose JSON, in any code page, is valid UTF-8 that
// reads back to the same counts and title.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "fuzz/fuzz_check.h"
#include "streetmap/io/code_page.h"
#include "streetmap/check/map_summary.h"
#include "streetmap/check/street_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  streetmap::StreetMap map = streetmap::EmptyStreetMap();
  street::StreetFileLoad load{};
  street::MemoryByteSource source(std::span(data, size));
  if (street::LoadStreetFile(source, *map.segments, *map.names, map.info, load) != street::LoadResult::ok) return 0;
  map.headerText = load.headerText;

  static const char* const kCodePages[] = {"CP437", "UTF-8", "ISO-8859-8"};
  std::string error;
  static std::unique_ptr<streetmap::CodePage> codePages[3];
  const int which = size > 0 ? data[size - 1] % 3 : 0;
  if (!codePages[which]) codePages[which] = streetmap::CodePage::Open(kCodePages[which], error);
  FUZZ_CHECK(codePages[which] != nullptr);

  const streetmap::MapSummary summary =
      streetmap::SummarizeMap(map, static_cast<long long>(size), *codePages[which]);
  FUZZ_CHECK(summary.segments == map.SegmentCount() && summary.names == map.NameCount());
  FUZZ_CHECK(summary.tailBytes == static_cast<long long>(size) - load.addressRecordsOffset);
  FUZZ_CHECK(summary.hasBox == (map.SegmentCount() > 0));
  long long classified = 0;
  for (const auto& letters : summary.classCounts) {
    for (int count : letters) classified += count;
  }
  FUZZ_CHECK(classified == map.SegmentCount());
  for (int i = 0; i < map.SegmentCount(); ++i) {
    const street::StreetSegment& s = map.segments->records[i];
    for (int x : {s.coord1, s.coord3}) FUZZ_CHECK(summary.xMin <= x && x <= summary.xMax);
    for (int y : {s.coord2, s.coord4}) FUZZ_CHECK(summary.yMin <= y && y <= summary.yMax);
  }

  // nlohmann's parser refuses invalid UTF-8, so parsing is the check.
  const nlohmann::json json = nlohmann::json::parse(streetmap::SummaryJson(summary), nullptr, false);
  FUZZ_CHECK(!json.is_discarded());
  FUZZ_CHECK(json["segments"] == summary.segments && json["names"] == summary.names);
  FUZZ_CHECK(json["title"] == summary.title);
  FUZZ_CHECK(!streetmap::SummaryText(summary).empty());
  return 0;
}
