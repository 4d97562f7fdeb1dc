// streetmap dump: a street file as street text (and its map information
// file), byte for byte what mapdump writes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_text_codec.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/check/street_map.h"

namespace streetmap {
namespace {

struct DumpOptions {
  std::string input;
  std::string output;   // empty: standard output
  std::string mapInfo;  // empty: not written
  bool addresses = false;
};

int RunDump(const DumpOptions& options) {
  std::string bytes;
  if (!ReadInput(options.input, bytes)) return 1;
  // mapdump's own reading: the tables, then the address records from the
  // tail as it takes them.
  const auto file = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  StreetMap map = EmptyStreetMap();
  street::MemoryByteSource source(file);
  street::StreetFileLoad load;
  if (street::LoadStreetFile(source, *map.segments, *map.names, map.info, load) != street::LoadResult::ok) {
    ReportStreetFileRefusal(bytes, options.input);
    return 1;
  }
  const auto head = static_cast<std::size_t>(load.addressRecordsOffset);
  const auto tail = head < file.size() ? file.subspan(head) : std::span<const uint8_t>();
  std::string text;
  // One allocation for the whole text: a line is at most kStreetLineSize.
  text.reserve(static_cast<std::size_t>(map.SegmentCount()) * (options.addresses ? 112 : 64));
  street::FormatStreetText(*map.segments, *map.names, options.addresses, tail, text);
  std::string mapInfo;
  if (!options.mapInfo.empty()) street::FormatMapInfoText(map.info, mapInfo);

  std::vector<std::pair<std::string, std::string_view>> outputs;
  outputs.emplace_back(options.output.empty() ? "-" : options.output, text);
  if (!options.mapInfo.empty()) outputs.emplace_back(options.mapInfo, mapInfo);
  return WriteOutputs(outputs, {options.input}) ? 0 : 1;
}

}  // namespace

void SetUpDumpCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<DumpOptions>();
  command->add_option("IN.str", options->input, "the street file")->required()->type_name("");
  command->add_option("-o,--output", options->output, "the street text file to write (default, or -: standard output)")
      ->type_name("STREETS.txt");
  command->add_option("-i,--map-info", options->mapInfo, "also write the map information file")
      ->type_name("MAPINFO");
  command->add_flag("-a,--addresses", options->addresses, "write the address and zip code parts");
  command->callback([options, &status] { status = RunDump(*options); });
}

}  // namespace streetmap
