// streetmap check: every problem of a street text file (with its map
// information file) or of a street file, one line each on standard error,
// then a summary line; status 1 when there is an error. Of a tile
// directory: every tile's, and those of the seams between the tiles.
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/check/street_map.h"
#include "streetmap/tiles/tile_set.h"

namespace streetmap {
namespace {

struct CheckOptions {
  std::string input;
  std::string mapInfo;
  std::string encoding;
  bool encodingGiven = false;
};

std::string Count(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string Summary(int errors, int warnings, const std::string& input) {
  return errors == 0 && warnings == 0 ? "no problems in " + input
                                      : Count(errors, "error") + ", " + Count(warnings, "warning") + " in " + input;
}

// The shortest text that reads back as the same number.
std::string FormatNumber(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string EndPointText(const street::StreetSegment& s, int end) {
  return end == 1 ? "(" + std::to_string(s.coord1) + ", " + std::to_string(s.coord2) + ")"
                  : "(" + std::to_string(s.coord3) + ", " + std::to_string(s.coord4) + ")";
}

// The warning that the street file check gives an end point that meets no
// other segment of its map, word for word, so that a seam end's can be
// told from the rest.
std::string DanglingEndMessage(const street::StreetSegment& s, int segment, int end) {
  return "segment " + std::to_string(segment + 1) + ": end point " + EndPointText(s, end) + " meets no other segment";
}

std::string SeamFaultMessage(const TileSet& set, const SeamEnd& seam) {
  const street::StreetSegment& s = set.tiles[seam.tile].map.segments->records[seam.segment];
  return "segment " + std::to_string(seam.segment + 1) + ": end point " + EndPointText(s, seam.end) + " (" +
         FormatNumber(seam.at.x) + ", " + FormatNumber(seam.at.y) + " in the world) lies on the edge with " +
         set.tiles[seam.neighbour].path + " and meets none of its end points";
}

// Each tile's diagnostics as the check of its street file gives them, but
// for its end points on a seam: one that meets its neighbour's is no
// fault, one that does not is told with the neighbour's name instead.
int RunCheckTiles(const CheckOptions& options) {
  DiagnosticList report;
  TileSet set;
  std::string error;
  if (!ReadTileSet(options.input, set, report, error, AddressChecks::run)) {
    PrintError(error);
    return 1;
  }
  for (const Tile& tile : set.tiles) {
    if (tile.map.SegmentCount() == 0 && tile.entry.segments > 0) continue;  // not read: its errors are told
    if (tile.map.SegmentCount() != tile.entry.segments || tile.map.NameCount() != tile.entry.names) {
      report.Add({tile.path, 0, 0, Severity::warning,
                  "holds " + Count(tile.map.SegmentCount(), "segment") + " and " + Count(tile.map.NameCount(), "name") +
                      ", where the index " + set.indexPath + " says " + Count(tile.entry.segments, "segment") +
                      " and " + Count(tile.entry.names, "name"),
                  -1});
    }
  }
  // The seam ends by the dangling-end warning each has, file and message.
  const std::vector<SeamEnd> seams = FindSeamEnds(set);
  std::unordered_map<std::string, std::size_t> seamOf;
  for (std::size_t k = 0; k < seams.size(); ++k) {
    const Tile& tile = set.tiles[seams[k].tile];
    const street::StreetSegment& s = tile.map.segments->records[seams[k].segment];
    seamOf.emplace(tile.path + '\n' + DanglingEndMessage(s, seams[k].segment, seams[k].end), k);
  }
  std::vector<bool> told(seams.size(), false);
  DiagnosticList shown;
  for (const Diagnostic& item : report.Items()) {
    const auto found = item.severity == Severity::warning && item.segment >= 0
                           ? seamOf.find(item.fileName + '\n' + item.message)
                           : seamOf.end();
    if (found == seamOf.end()) {
      shown.Add(item);
      continue;
    }
    told[found->second] = true;
    const SeamEnd& seam = seams[found->second];
    if (seam.Meets()) continue;
    Diagnostic fault = item;
    fault.message = SeamFaultMessage(set, seam);
    shown.Add(std::move(fault));
  }
  for (std::size_t k = 0; k < seams.size(); ++k) {
    if (told[k] || seams[k].Meets()) continue;
    shown.Add({set.tiles[seams[k].tile].path, 0, 0, Severity::warning, SeamFaultMessage(set, seams[k]),
               seams[k].segment});
  }
  PrintDiagnostics(shown);
  PrintError(Summary(shown.ErrorCount(), shown.WarningCount(), options.input) + " (" +
             Count(static_cast<int>(set.tiles.size()), "tile") + ")");
  return shown.ErrorCount() > 0 ? 1 : 0;
}

int RunCheck(const CheckOptions& options) {
  if (IsTileSetPath(options.input)) {
    if (!options.mapInfo.empty()) UsageError("--map-info: a tile directory's tiles are street files, which hold theirs");
    return RunCheckTiles(options);
  }
  const TextEncoding encoding = OpenTextEncoding(options.encoding, options.encodingGiven);
  MapReading how;
  how.encoding = encoding.encoding;
  how.addressChecks = AddressChecks::run;
  MapReadingCounts counts;
  LoadMap(options.input, options.mapInfo, how, &counts);
  if (!counts.read) return 1;
  const int errors = counts.errors;
  const int warnings = counts.warnings;
  PrintError(Summary(errors, warnings, options.input));
  return errors > 0 ? 1 : 0;
}

}  // namespace

void SetUpCheckCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<CheckOptions>();
  command->add_option("FILE", options->input, "a street text file, a street file, or a tile directory (or its index.geojson)")->required()->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  CLI::Option* encoding = AddTextEncodingOption(*command, options->encoding);
  command->callback([options, encoding, &status] {
    options->encodingGiven = encoding->count() > 0;
    status = RunCheck(*options);
  });
}

}  // namespace streetmap
