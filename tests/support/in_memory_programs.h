#pragma once

// The two programs' paths through the library in memory, for the round
// trips: the same calls that mapgen and mapdump make, with the files held
// in strings. Each side keeps its own tables (of static lifetime, like the
// programs'), so nothing has to be cleared between runs: mapgen's records
// are only ever written by AddStreetLine, as in a fresh process.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/address_file.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/line_reader.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "common/street_text_codec.h"

namespace street_test {

inline std::span<const uint8_t> ByteSpan(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

struct MapgenRun {
  street::StreetTextResult result{};
  std::string refusedLine;  // the line a refusal names
  bool encoded = false;     // the parameters could be stored
  std::string file;         // the street file
};

// mapgen: the street text into the tables, the map information (the
// defaults without a file), then the street file with the address records
// when they are wanted.
inline MapgenRun MapgenInMemory(const std::string& streetText, const std::string* mapInfoText, bool addresses) {
  static street::SegmentTable segments;
  static street::NameTable names;
  static uint8_t chunk[street::kTransferBufferSize];
  static char line[street::kStreetLineBufferSize];
  MapgenRun run;
  street::MemoryByteSource text(ByteSpan(streetText));
  street::LineReader reader(chunk);
  reader.Attach(text);
  static street::AddressRecordList records;  // its room kept from run to run
  records.records.clear();
  street::AddressRecord current{};
  run.result = street::ReadStreetLines(reader, segments, names, records, current, addresses, line);
  if (run.result.error != street::StreetTextError::none) {
    run.refusedLine = line;
    return run;
  }
  const street::MapInfo info =
      mapInfoText == nullptr ? street::DefaultMapInfo() : street::ParseMapInfoText(ByteSpan(*mapInfoText));
  static std::vector<uint8_t> bytes;
  run.encoded = street::EncodeStreetFile(street::kStreetHeaderText, segments, names, info,
                                         addresses ? std::span<const street::AddressRecord>(records.records)
                                                   : std::span<const street::AddressRecord>(),
                                         bytes);
  run.file.assign(bytes.begin(), bytes.end());
  return run;
}

struct MapdumpRun {
  street::LoadResult result = street::LoadResult::readError;
  std::string streetText;
  std::string mapInfo;
};

// mapdump: the loader, then the street text (with the address parts from
// the tail when they are wanted) and the map information text.
inline MapdumpRun MapdumpInMemory(const std::string& streetFile, bool addresses) {
  static street::SegmentTable segments;
  static street::NameTable names;
  street::MapInfo info{};
  MapdumpRun run;
  const std::span<const uint8_t> bytes = ByteSpan(streetFile);
  street::MemoryByteSource in(bytes);
  street::StreetFileLoad load;
  run.result = street::LoadStreetFile(in, segments, names, info, load);
  if (run.result != street::LoadResult::ok) return run;
  const std::span<const uint8_t> tail = bytes.subspan(static_cast<std::size_t>(load.addressRecordsOffset));
  street::FormatStreetText(segments, names, addresses, tail, run.streetText);
  street::FormatMapInfoText(info, run.mapInfo);
  return run;
}

}  // namespace street_test
