// streetmap info: what a street file holds, as text or as JSON.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/command_support.h"
#include "streetmap/commands.h"
#include "streetmap/map_summary.h"
#include "streetmap/street_map.h"

namespace streetmap {
namespace {

struct InfoOptions {
  std::string input;
  bool json = false;
  std::string encoding;
};

// Gives the exit status: 1 when the input cannot be read, is refused as a street file, or the
// output cannot be written, else 0.
int RunInfo(const InfoOptions& options) {
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  std::string bytes;
  if (!ReadInput(options.input, bytes)) return 1;

  StreetMap map;
  // The loader fills both tables through references, so they must exist before the call.
  map.segments = std::make_unique<street::SegmentTable>();
  map.names = std::make_unique<street::NameTable>();
  street::StreetFileLoad load;
  // The span borrows `bytes`, which must stay unchanged while the loader reads; the refusal report
  // and the size in the summary use it again afterwards.
  street::MemoryByteSource source(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  street::LoadResult result = street::LoadStreetFile(source, *map.segments, *map.names, map.info, load);
  if (result != street::LoadResult::ok) {
    ReportStreetFileRefusal(bytes, options.input);
    return 1;
  }
  // The loader returns the header text in `load`, apart from the map, so it is moved over before
  // the summary is made.
  map.headerText = load.headerText;

  MapSummary summary = SummarizeMap(map, static_cast<long long>(bytes.size()), *codePage);
  return WriteStandardOutput(options.json ? SummaryJson(summary) : SummaryText(summary)) ? 0 : 1;
}

}  // namespace

void AddInfoCommand(CLI::App& program, int& status) {
  // Parsing fills the options after this function has returned. The callback's copy of the shared
  // pointer keeps them alive until then; `status` is held by reference and must outlive the parse.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command = program.add_subcommand("info", "describe a street file: counts, extent, title, parameters, classes");
  command->add_option("IN.str", options->input, "the street file")->required()->type_name("");
  command->add_flag("--json", options->json, "write JSON instead of text");
  AddEncodingOption(*command, options->encoding);
  command->callback([options, &status] { status = RunInfo(*options); });
}

}  // namespace streetmap
