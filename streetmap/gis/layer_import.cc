/*
 * Turns a line layer already read, with the user's import choices, into a map and the contents of
 * its output files. RulesOf makes the rules that CheckLayerRead and MapLayerRead both take.
 * CheckLayerRead refuses layers that cannot be placed sensibly and settles the map information,
 * which MapLayerRead stores once the lines are shaped and mapped. MapFilesOf then encodes the
 * mapped layer, and CompanionOutputs decides which files go beside the map. Messages for the user
 * go through the tell callback, except in RulesOf and CompanionOutputs, which hand back an error
 * text.
 */
#include "streetmap/gis/layer_import.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <span>
#include <system_error>

#include "common/address_record.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"
#include "streetmap/gis/class_map.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/gis/line_shaping.h"
#include "streetmap/io/output_file.h"

namespace streetmap {
namespace {

// The shortest text that reads back as the value: 2, 0.5.
std::string ShortNumber(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// "1 feature", "3 features".
std::string Count(int count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// "town.gpkg: layer streets".
std::string Named(const LayerMapping& mapping, const LineLayer& layer) {
  return mapping.source + ": layer " + street::VisibleValue(layer.layerName);
}

}  // namespace

// The built-in OSM map is chosen by its name, so that name is not taken for a file's path.
bool ReadsClassMapFile(const ImportChoices& choices) {
  return !choices.classMap.empty() && choices.classMap != kOsmClassMapName;
}

// The rules may end up pointing at `parsed`, so it must outlive them. `classMapText` is looked at
// only when ReadsClassMapFile holds.
bool RulesOf(const ImportChoices& choices, std::string_view classMapText, ClassMap& parsed, ImportRules& rules,
             std::string& error) {
  rules = ImportRules{};
  rules.withAddresses = choices.addresses;
  rules.forStreetText = choices.streetText;
  rules.linesOnly = choices.linesOnly;
  if (choices.fit) rules.placement = Placement::fit;
  // Comes after the fit so that a given transform wins when both are set.
  if (choices.geoTransform) {
    rules.placement = Placement::geoTransform;
    rules.transform = *choices.geoTransform;
  }
  if (choices.classMap == kOsmClassMapName) {
    rules.classMap = &OsmClassMap();
  } else if (ReadsClassMapFile(choices)) {
    if (!ParseClassMap(classMapText, choices.classMap, parsed, error)) return false;
    rules.classMap = &parsed;
  }
  return true;
}

// A field named by the user comes first, then the one that goes with the kind of class map; empty
// means that none was asked for.
std::string ClassFieldOf(const ImportChoices& choices) {
  if (!choices.classField.empty()) return choices.classField;
  if (choices.classMap == kOsmClassMapName) return "highway";
  if (ReadsClassMapFile(choices)) return "class";
  return "";
}

bool ProjectsLonLat(const ImportChoices& choices) {
  return (choices.fit || choices.split) && !choices.reprojected;
}

bool CheckLayerRead(const LayerMapping& mapping, const LineLayer& layer, const ImportRules& rules,
                    street::MapInfo& info, const ImportTell& tell) {
  if (layer.features.empty()) {
    const std::string held =
        mapping.selection.empty() ? " holds no feature" : ": no feature passes " + mapping.selection;
    tell(ImportNote::error, Named(mapping, layer) + held + "; nothing written");
    return false;
  }
  // A given transform says how the coordinates are meant, so the guess is skipped then. It stands
  // last because it scans the vertices.
  if (layer.srsName.empty() && layer.srsWkt.empty() && rules.placement != Placement::geoTransform &&
      LooksLikeLonLat(layer.features)) {
    tell(ImportNote::error, Named(mapping, layer) +
                                " has no coordinate system, and these look like longitude/latitude; say what they "
                                "are (--s-srs EPSG:4326)");
    return false;
  }
  const ImportChoices& choices = mapping.choices;
  // Placed as it is, a town from 18.1 to 18.3 degrees would have every x rounded to 18. Fitting,
  // splitting or a reprojection avoids that, and a layer with the export's schema is let through.
  if (!layer.exportSchema && layer.geographic && !choices.reprojected && rules.placement == Placement::asIs &&
      !choices.split) {
    tell(ImportNote::error, Named(mapping, layer) + " is in longitude and latitude (" +
                                street::VisibleValue(layer.srsName) +
                                "); rounded to whole map units it would collapse: give --t-srs, --fit or "
                                "--geotransform");
    return false;
  }
  std::string error;
  // The caller's information wins over the layer's, and the defaults serve when neither has any.
  // The layer's row is not even converted when the caller gave one, so a bad row cannot refuse the
  // import then.
  info = mapping.mapInfo.value_or(street::DefaultMapInfo());
  if (!mapping.mapInfo && layer.mapInfo && !RowToMapInfo(*layer.mapInfo, *mapping.codePage, info, error)) {
    tell(ImportNote::error, mapping.source + ": " + error);
    return false;
  }
  return true;
}

std::size_t ShapeLines(const ImportChoices& choices, std::vector<SourceFeature>& features, ImportRules& rules,
                       const Box* held) {
  // With nothing to shape, a fit stays a fit in the rules and is worked out by FeaturesToMap.
  if (!choices.snap && !choices.simplify) return 0;
  GeoTransform transform;
  if (rules.placement == Placement::fit) transform = FitTransform(features);
  if (rules.placement == Placement::geoTransform) transform = rules.transform;
  std::string unfit;
  // A transform that loses points is refused by the mapping, in its words.
  if (rules.placement != Placement::asIs && !CheckGeoTransform(transform, unfit)) return 0;
  // The fit is pinned before any point moves. Shaping can change the bounding box, and a second
  // fit afterwards would give another scale than the one the tolerances were measured by.
  if (rules.placement == Placement::fit) {
    rules.placement = Placement::geoTransform;
    rules.transform = transform;
  }
  // Tolerances are given in map units but the features are in layer units: a snap of 3 at scale
  // 0.5 reaches 1.5 layer units. A negative scale must not make the distance negative.
  const double scale = std::fabs(transform.scale);
  std::size_t moved = 0;
  if (choices.snap) moved = SnapEnds(features, *choices.snap * scale, held);
  if (choices.simplify) {
    SimplifyLines(features, *choices.simplify * scale);
    DropRepeatedMapPoints(features, transform);
  }
  return moved;
}

std::string MapUnitsWords(double tolerance) {
  // Only exactly 1 takes the singular: "1 map unit", "0.5 map units".
  return ShortNumber(tolerance) + " map unit" + (tolerance == 1 ? "" : "s");
}

bool MapLayerRead(const LayerMapping& mapping, LineLayer& layer, const ImportRules& rules,
                  const street::MapInfo& info, MappedLayer& mapped, const ImportTell& tell) {
  const ImportChoices& choices = mapping.choices;
  // A copy, because ShapeLines may change the placement; the caller's rules are compared with it
  // further down and must stay as given.
  mapped.rules = rules;
  const std::size_t moved = ShapeLines(choices, layer.features, mapped.rules);
  if (choices.snap) {
    tell(ImportNote::warning, "snapped " + std::to_string(moved) + " end point" + (moved == 1 ? "" : "s") +
                                  " within " + MapUnitsWords(*choices.snap));
  }
  mapped.outcome = FeaturesToMap(layer.features, mapped.rules, *mapping.codePage, mapped.map);
  // Told before the outcome is tested, so the user learns what was skipped even when the layer is
  // refused.
  TellSkipped(mapping, mapped.rules, mapped.outcome, tell);
  // ShapeLines had turned the fit into a plain transform, so the mapping had no fit of its own to
  // report. Putting it back lets TellPlacement print the transform that was really used.
  if (rules.placement == Placement::fit && mapped.rules.placement != Placement::fit) {
    mapped.outcome.fitted = mapped.rules.transform;
  }
  if (!mapped.outcome.ok) {
    for (const std::string& line : FaultReport(mapped.outcome, layer.geometryFilter)) {
      tell(ImportNote::error, mapping.source + ": " + line);
    }
    return false;
  }
  // A layer can pass without a fault and still give no segment, as when each of its lines has one
  // vertex or none.
  if (mapped.map.SegmentCount() == 0) {
    tell(ImportNote::error, Named(mapping, layer) + " holds no line of two vertices; nothing written");
    return false;
  }
  TellNoClassField(mapping, layer, tell);
  mapped.map.info = info;
  TellPlacement(layer, choices, mapped.outcome, tell);
  return true;
}

void TellSkipped(const LayerMapping& mapping, const ImportRules& rules, const ImportOutcome& outcome,
                 const ImportTell& tell) {
  if (outcome.shortLines > 0) {
    tell(ImportNote::warning, mapping.source + ": skipped " + Count(outcome.shortLines, "empty or one-vertex line") +
                                  " of " + Count(outcome.shortLineFeatures, "feature"));
  }
  // The same list also holds refused geometries, so it is called skipped only under linesOnly. The
  // text reads like "3 Polygon, 1 Point".
  if (rules.linesOnly && !outcome.otherGeometries.empty()) {
    std::string kinds;
    for (const GeometryCount& kind : outcome.otherGeometries) {
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(kind.count) + " " + kind.name;
    }
    tell(ImportNote::warning, mapping.source + ": --lines-only skipped " + kinds);
  }
}

void TellPlacement(const LineLayer& layer, const ImportChoices& choices, const ImportOutcome& outcome,
                   const ImportTell& tell) {
  if (!layer.localSystem.empty()) {
    tell(ImportNote::note, "projected from longitude and latitude (" + layer.lonLatSystem + ") into " +
                               layer.localSystem + ", the local system of the layer's extent");
  }
  if (choices.fit) {
    // The transform is printed with every digit, so giving it back as --geotransform repeats this
    // placement exactly.
    tell(ImportNote::note,
         "fitted into the map's coordinates with --geotransform " + FormatGeoTransform(outcome.fitted));
  }
}

void TellNoClassField(const LayerMapping& mapping, const LineLayer& layer, const ImportTell& tell) {
  if (!layer.classField.empty()) return;
  tell(ImportNote::warning, Named(mapping, layer) +
                                " has no field class: every segment is class 0 (--class-field names the field of "
                                "classes)");
}

bool MapFilesOf(const LayerMapping& mapping, const LineLayer& layer, const MappedLayer& mapped, MapFiles& files,
                const ImportTell& tell) {
  const StreetMap& map = mapped.map;
  const bool withAddresses = mapping.choices.addresses;
  if (mapping.choices.streetText) {
    // Sized for all the records beforehand, because the encoder writes through a bare pointer;
    // without addresses the tail stays empty.
    std::vector<uint8_t> tail(withAddresses ? map.addresses.size() * street::kAddressRecordSize : 0);
    if (withAddresses) street::EncodeAddressRecords(map.addresses, tail.data());
    street::FormatStreetText(*map.segments, *map.names, withAddresses, tail, files.streetText);
    street::FormatMapInfoText(map.info, files.mapInfoText);
  } else {
    std::span<const street::AddressRecord> addresses;
    if (withAddresses) addresses = map.addresses;
    if (!street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info, addresses,
                                  files.streetFile)) {
      tell(ImportNote::error, mapping.output +
                                  ": the map information's eight parameters do not fit in a street file's " +
                                  std::to_string(street::kParameterTextMaxLength) + " characters");
      return false;
    }
  }
  files.wkt = layer.srsWkt;
  const ImportRules& rules = mapped.rules;
  // Reads the mapped layer's rules, not the choices, since ShapeLines may have replaced the fit by
  // its transform. A map placed as it is gets the identity.
  const GeoTransform transform = rules.placement == Placement::fit            ? mapped.outcome.fitted
                                 : rules.placement == Placement::geoTransform ? rules.transform
                                                                              : GeoTransform{};
  if (!IsIdentity(transform)) files.worldFile = FormatWorldFile(transform);
  return true;
}

// The outputs hold views of the bytes in `files`, which must stay alive and unchanged until they
// are written. On false, `outputs` may already hold the .prj when the .wld was the one refused.
bool CompanionOutputs(const std::string& output, const MapFiles& files, const std::vector<std::string>& inputs,
                      std::vector<std::pair<std::string, std::string_view>>& outputs,
                      std::vector<std::string>& stale, std::string& error) {
  const CompanionNames names = CompanionsOf(output);
  // Cuts the four characters of ".prj": maps/town.prj gives maps/town.shp.
  const std::string shapefile = names.prj.substr(0, names.prj.size() - 4) + ".shp";
  std::error_code ignored;
  // The pairs hold references, not copies, so that the address test below can tell the .prj from
  // the .wld.
  for (const auto& [name, bytes] : {std::pair<const std::string&, const std::string&>{names.prj, files.wkt},
                                    std::pair<const std::string&, const std::string&>{names.wld, files.worldFile}}) {
    std::string why;
    bool taken = OutputIsAnInput(name, inputs, why);
    // A .prj next to a .shp describes that Shapefile, not this map, and must be kept. With the
    // error code, exists gives false instead of throwing.
    if (!taken && &name == &names.prj && std::filesystem::exists(shapefile, ignored)) {
      taken = true;
      why = name + ": the .prj of the Shapefile " + shapefile;
    }
    if (bytes.empty()) {
      // No content for this name, so a file left there by an earlier map would misplace this one.
      // A name that is an input or a Shapefile's is kept off the list.
      if (!taken) stale.push_back(name);
      continue;
    }
    if (taken) {
      error = why + "; name the output otherwise, as " + name + " goes beside " + output;
      return false;
    }
    outputs.emplace_back(name, bytes);
  }
  return true;
}

}  // namespace streetmap
