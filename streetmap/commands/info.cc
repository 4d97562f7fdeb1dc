// streetmap info: what a street file holds, or the map that a street text
// file makes, as text or as JSON.
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/map_georeference.h"
#include "streetmap/gis/georeference.h"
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

// The shortest text that reads back as the same number.
std::string FormatNumber(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A system's name, or what stands for it when its WKT gives none.
std::string SystemName(const std::string& wkt) {
  const std::string name = WktName(wkt);
  return name.empty() ? "unnamed" : name;
}

std::string TransformText(const GeoTransform& transform) {
  return "x = " + FormatNumber(transform.x0) + " + " + FormatNumber(transform.scale) + " * coordX, y = " +
         FormatNumber(transform.y0) + " + " + FormatNumber(transform.scale) + " * coordY";
}

// The lines after the summary, for the files import left beside the map.
std::string GeoreferenceText(const MapGeoreference& georeference) {
  std::string text;
  if (georeference.wkt) {
    text += "coordinate system: " + SystemName(*georeference.wkt) + " (" + georeference.prjPath + ")\n";
  }
  if (georeference.transform) {
    text += "placement: " + TransformText(*georeference.transform) + " (" + georeference.wldPath +
            "; --geotransform " + FormatGeoTransform(*georeference.transform) + ")\n";
  }
  return text;
}

// The summary's object with members for the same.
std::string WithGeoreferenceJson(const std::string& summaryJson, const MapGeoreference& georeference) {
  nlohmann::ordered_json summary = nlohmann::ordered_json::parse(summaryJson);
  if (georeference.wkt) {
    summary["coordinate_system"] = {{"name", WktName(*georeference.wkt)},
                                    {"file", georeference.prjPath},
                                    {"wkt", *georeference.wkt}};
  }
  if (georeference.transform) {
    summary["geotransform"] = {{"x0", georeference.transform->x0},
                               {"y0", georeference.transform->y0},
                               {"scale", georeference.transform->scale},
                               {"file", georeference.wldPath}};
  }
  return summary.dump(2) + "\n";
}

int RunInfo(const InfoOptions& options) {
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  std::string bytes;
  std::optional<std::string> mapInfo;
  if (!ReadInput(options.input, bytes) || !ReadOptionalInput(options.mapInfo, mapInfo)) return 1;

  StreetMap map = EmptyStreetMap();
  if (IsStreetFile(bytes)) {
    street::StreetFileLoad load;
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
    if (mapInfo) mapInfoText = *mapInfo;
    map = ReadStreetTextMap(bytes, options.input, mapInfoText, options.mapInfo, report);
    DiagnosticList errors;
    for (const Diagnostic& item : report.Items()) {
      if (item.severity == Severity::error) errors.Add(item);
    }
    PrintDiagnostics(errors);
    if (report.ErrorCount() > 0) return 1;
  }

  MapGeoreference georeference;
  if (!ReadMapGeoreference(options.input, georeference)) return 1;
  MapSummary summary = SummarizeMap(map, static_cast<long long>(bytes.size()), *codePage);
  std::string text = options.json ? SummaryJson(summary) : SummaryText(summary);
  if (georeference.wkt || georeference.transform) {
    text = options.json ? WithGeoreferenceJson(text, georeference) : text + GeoreferenceText(georeference);
  }
  return WriteStandardOutput(text) ? 0 : 1;
}

}  // namespace

void SetUpInfoCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<InfoOptions>();
  command->add_option("MAP", options->input, "a street file or a street text file")->required()->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_flag("--json", options->json, "write JSON instead of text");
  AddEncodingOption(*command, options->encoding);
  command->callback([options, &status] { status = RunInfo(*options); });
}

}  // namespace streetmap
