// streetmap info: what a street file holds, or the map that a street text
// file makes, as text or as JSON.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/check/map_summary.h"
#include "streetmap/check/street_map.h"

namespace streetmap {
namespace {

struct InfoOptions {
  std::string input;
  std::string mapInfo;
  bool json = false;
  std::string encoding;
};

// The content decides how the input is read, not its name. Both branches end with the same
// StreetMap, so the summary is made one way for either kind.
int RunInfo(const InfoOptions& options) {
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  std::string bytes;
  std::optional<std::string> mapInfo;
  if (!ReadInput(options.input, bytes) || !ReadOptionalInput(options.mapInfo, mapInfo)) return 1;

  StreetMap map = EmptyStreetMap();
  if (IsStreetFile(bytes)) {
    street::StreetFileLoad load;
    // The span borrows bytes, which must stay alive and unchanged through the load; a refusal and
    // the summary use them again.
    street::MemoryByteSource source(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    street::LoadResult result = street::LoadStreetFile(source, *map.segments, *map.names, map.info, load);
    if (result != street::LoadResult::ok) {
      ReportStreetFileRefusal(bytes, options.input);
      return 1;
    }
    map.headerText = load.headerText;
  } else {
    // The map that build makes of the street text; its errors only, as
    // draw tells them (the warnings are check's).
    DiagnosticList report;
    std::optional<std::string_view> mapInfoText;
    // Stays unset when there is no map information, so that an empty text and none at all remain
    // distinct. The view borrows from mapInfo.
    if (mapInfo) mapInfoText = *mapInfo;
    map = ReadStreetTextMap(bytes, options.input, mapInfoText, options.mapInfo, report);
    DiagnosticList errors;
    for (const Diagnostic& item : report.Items()) {
      if (item.severity == Severity::error) errors.Add(item);
    }
    PrintDiagnostics(errors);
    // Tested after the printing, so the errors are told before the run ends; a map made from
    // faulty text is not summarized.
    if (report.ErrorCount() > 0) return 1;
  }

  // The size is that of the input as read, whether street text or street file.
  MapSummary summary = SummarizeMap(map, static_cast<long long>(bytes.size()), *codePage);
  return WriteStandardOutput(options.json ? SummaryJson(summary) : SummaryText(summary)) ? 0 : 1;
}

}  // namespace

void SetUpInfoCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<InfoOptions>();
  command->add_option("MAP", options->input, "a street file or a street text file")->required()->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_flag("--json", options->json, "write JSON instead of text");
  AddEncodingOption(*command, options->encoding);
  // The lambda shares ownership of the options: the parser fills them and then runs this, both
  // after the function has returned.
  command->callback([options, &status] { status = RunInfo(*options); });
}

}  // namespace streetmap
