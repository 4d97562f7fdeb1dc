#pragma once
// What streetmap import and the GDAL driver StreetFile do with a line layer
// once it is read, one code for both: the choices turned into the rules of
// the mapping, the refusals of a layer before it is mapped, the map
// information it takes, the snapping and simplifying, the placement, the
// mapping and the map's files with the georeference beside them. Pure but
// for the look beside the output (CompanionOutputs): the callers read the
// layer and the files named, write what this gives, and say the messages on
// their own channel. The messages name the options as import spells them;
// the driver puts its creation options in their place.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/code_page.h"

namespace streetmap {

class ClassMap;

// Import's choices of the mapping, from import's options or the driver's
// creation options.
struct ImportChoices {
  bool fit = false;                          // --fit
  std::optional<GeoTransform> geoTransform;  // --geotransform
  bool addresses = false;                    // -a: one address record per segment
  bool linesOnly = false;                    // --lines-only
  bool streetText = false;                   // the output is a street text with its .inf
  bool reprojected = false;                  // --t-srs: the layer is reprojected as it is read
  bool split = false;                        // --split: each tile is placed by a transform of its own
  std::optional<double> snap;                // --snap, in map units
  std::optional<double> simplify;            // --simplify, in map units
  std::string classMap;                      // --class-map: a file, kOsmClassMapName, or empty
  std::string classField;                    // --class-field; empty: the class map's, else class
};

// What a message is: a refusal, a warning of what was skipped or assumed,
// or a note of what was done.
enum class ImportNote { error, warning, note };
using ImportTell = std::function<void(ImportNote, const std::string&)>;

// Whether a class map file is to be read: --class-map names one that is
// not the built-in map.
bool ReadsClassMapFile(const ImportChoices& choices);
// The rules of the choices, with the built-in class map or the one parsed
// from `classMapText` (the text of the file named) into `parsed`, which the
// rules then point to. False with the reason for a file that does not parse.
bool RulesOf(const ImportChoices& choices, std::string_view classMapText, ClassMap& parsed, ImportRules& rules,
             std::string& error);
// The field of classes to read: --class-field, else highway for the
// built-in class map, class for a class map file, else empty (class where
// the layer has it).
std::string ClassFieldOf(const ImportChoices& choices);
// Whether a layer in longitude and latitude is to be projected into the
// local metric system of its extent as it is read: --fit or --split,
// without --t-srs.
bool ProjectsLonLat(const ImportChoices& choices);

struct LayerMapping {
  std::string source;     // names the layer's source in messages
  std::string output;     // names the output in messages
  std::string selection;  // what chose the features ("--where 'x > 1'"); empty: every feature
  ImportChoices choices;
  const CodePage* codePage = nullptr;
  std::optional<street::MapInfo> mapInfo;  // given (-i); else the layer's, else the defaults
};

// The layer's refusals before mapping (no feature, degrees with no system
// said, degrees to be rounded as map units) and the map information it
// takes into `info`. False after telling why.
bool CheckLayerRead(const LayerMapping& mapping, const LineLayer& layer, const ImportRules& rules,
                    street::MapInfo& info, const ImportTell& tell);

// --snap and --simplify, in map units, on the transform that will place
// the features: a fitted one is fixed here, so that the mapping places the
// shaped lines as they were measured. Gives the end points the snap moved.
// The ends on the edges of `held` (a tile's square) stay where they are.
std::size_t ShapeLines(const ImportChoices& choices, std::vector<SourceFeature>& features, ImportRules& rules,
                       const Box* held = nullptr);
// "2 map units", "0.5 map units", "1 map unit".
std::string MapUnitsWords(double tolerance);

struct MappedLayer {
  StreetMap map;
  ImportRules rules;      // as the mapping used them: a fit the shaping fixed is its transform
  ImportOutcome outcome;  // `fitted`: the transform --fit chose, by the shaping or the mapping
};

// Shapes the layer's features and maps them with `info`, telling what was
// snapped and skipped; then the refusal (no segment, a fault), else the
// warning of a layer without classes and the notes of the placement. False
// after telling the refusal; `mapped.outcome` then says what the layer holds.
bool MapLayerRead(const LayerMapping& mapping, LineLayer& layer, const ImportRules& rules,
                  const street::MapInfo& info, MappedLayer& mapped, const ImportTell& tell);

// The warnings of what the mapping skipped: short lines, and with
// --lines-only the features that are not lines.
void TellSkipped(const LayerMapping& mapping, const ImportRules& rules, const ImportOutcome& outcome,
                 const ImportTell& tell);
// The notes of how the layer was placed: the local system it was projected
// into, and the transform --fit chose.
void TellPlacement(const LineLayer& layer, const ImportChoices& choices, const ImportOutcome& outcome,
                   const ImportTell& tell);
// The warning of a layer that has no field of classes.
void TellNoClassField(const LayerMapping& mapping, const LineLayer& layer, const ImportTell& tell);

// The map's files: the street file, or the street text with its map
// information; its system's WKT and its world file, each empty when the map
// has none.
struct MapFiles {
  std::vector<uint8_t> streetFile;
  std::string streetText;
  std::string mapInfoText;
  std::string wkt;
  std::string worldFile;
};

// False after telling why the map does not fit a street file.
bool MapFilesOf(const LayerMapping& mapping, const LineLayer& layer, const MappedLayer& mapped, MapFiles& files,
                const ImportTell& tell);

// Adds the georeference files the map has beside `output` to `outputs` and
// names in `stale` those it lacks, so that an earlier map's do not describe
// this one. The .prj of a Shapefile (an input's, or one beside the output of
// the same name) is never replaced nor removed: false with the reason when a
// companion would replace such a file.
bool CompanionOutputs(const std::string& output, const MapFiles& files, const std::vector<std::string>& inputs,
                      std::vector<std::pair<std::string, std::string_view>>& outputs,
                      std::vector<std::string>& stale, std::string& error);

}  // namespace streetmap
