// streetmap check: every problem of a street text file (with its map
// information file) or of a street file, one line each on standard error,
// then a summary line; status 1 when there is an error. Of a tile
// directory: every tile's, and those of the seams between the tiles.
#include <memory>
#include <optional>
#include <string>

#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/check/street_map.h"
#include "streetmap/tiles/tile_set.h"
#include "streetmap/io/process_memory.h"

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

// Each tile's diagnostics as the check of its street file gives them, but
// for its end points on a seam (tile_set.h).
int RunCheckTiles(const CheckOptions& options) {
  DiagnosticList report;
  TileSet set;
  std::string error;
  if (!ReadTileSet(options.input, set, report, error, AddressChecks::run)) {
    PrintError(error);
    return 1;
  }
  const DiagnosticList shown = TileSetDiagnostics(set, report.Items());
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
  // Freed blocks kept for later ones: the input's memory, freed once it is
  // read, takes the whole-map checks and the output.
  KeepFreedMemory();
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
  command->add_option("FILE", options->input, "street text file, street file or tile directory")->required()->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  CLI::Option* encoding = AddTextEncodingOption(*command, options->encoding);
  command->callback([options, encoding, &status] {
    options->encodingGiven = encoding->count() > 0;
    status = RunCheck(*options);
  });
}

}  // namespace streetmap
