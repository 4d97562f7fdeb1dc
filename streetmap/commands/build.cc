// streetmap build: a street text file and its map information file into a
// street file, byte for byte what mapgen writes for the same files.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/check/street_map.h"
#include "streetmap/io/process_memory.h"

namespace streetmap {
namespace {

// The parser fills these fields and the callback sets encodingGiven just before the run: the text
// in encoding alone does not tell whether the option was on the command line.
struct BuildOptions {
  std::string input;
  std::string mapInfo;
  std::string output;
  bool addresses = false;
  bool strict = false;
  bool truncate = false;
  std::string encoding;
  bool encodingGiven = false;
};

// Gives the exit status, 0 or 1; a bad --encoding leaves by InvalidUsage instead. The output path
// is checked before the map is read, so a refused one costs no reading, and WriteOutputs is
// reached only after loading and encoding have both succeeded.
int RunBuild(const BuildOptions& options) {
  // Freed blocks kept for later ones: the input's memory, freed once it is
  // read, takes the whole-map checks and the output.
  KeepFreedMemory();
  std::vector<std::string> inputs = {options.input};
  if (!options.mapInfo.empty()) inputs.push_back(options.mapInfo);
  // Must live until LoadMap returns: how.encoding holds plain pointers to the code pages that this
  // object owns.
  const TextEncoding encoding = OpenTextEncoding(options.encoding, options.encodingGiven);
  if (!CheckOutput(options.output, kStreetFileOutput, inputs)) return 1;
  MapReading how;
  how.encoding = encoding.encoding;
  how.strict = options.strict;
  how.cut = options.truncate ? LimitCut::take : LimitCut::refuse;
  how.streetTextOnly = true;
  std::optional<StreetMap> loaded = LoadMap(options.input, options.mapInfo, how);
  if (!loaded) return 1;
  const StreetMap& map = *loaded;

  // Stays an empty span without -a; otherwise it borrows the map's own records, so the map must
  // outlive the encoding.
  std::span<const street::AddressRecord> addresses;
  if (options.addresses) addresses = map.addresses;
  std::vector<uint8_t> bytes;
  if (!street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info, addresses,
                                bytes)) {
    PrintError(options.output + ": the map parameters cannot be stored: a value is not a number or their text "
               "is longer than " + std::to_string(street::kParameterTextMaxLength) + " characters");
    return 1;
  }
  // Borrows bytes without a copy, so bytes must not change before WriteOutputs returns.
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return WriteOutputs({{options.output, view}}, inputs) ? 0 : 1;
}

}  // namespace

void SetUpBuildCommand(CLI::App* command, int& status) {
  // Shared because this function returns before the parser runs: the options are bound to the
  // fields by reference, and the callback's copy keeps them alive until then.
  auto options = std::make_shared<BuildOptions>();
  command->add_option("STREETS.txt", options->input, "the street text file")->required()->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_option("-o,--output", options->output, "the street file to write, or - for standard output")
      ->required()
      ->type_name("OUT.str");
  command->add_flag("-a,--addresses", options->addresses, "append the address and zip code records");
  command->add_flag("--strict", options->strict, "take every warning as an error");
  command->add_flag("--truncate", options->truncate,
                    "leave out the lines past the " + std::to_string(street::kSegmentCapacity) + "-segment or the " +
                        std::to_string(street::kNameCapacity) +
                        "-name limit, as mapgen does, with a warning (otherwise an error)");
  CLI::Option* encoding = AddTextEncodingOption(*command, options->encoding);
  command->callback([options, encoding, &status] {
    // Known only after parsing, so it is taken here and not at set-up.
    options->encodingGiven = encoding->count() > 0;
    status = RunBuild(*options);
  });
}

}  // namespace streetmap
