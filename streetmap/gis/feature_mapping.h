#pragma once
// A map's segments as the features of a GIS line layer, and any line layer's
// features back as a map's tables. Pure: no file, no GIS library; the layer
// module reads and writes the features, this one gives them their meaning.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "streetmap/check/street_map.h"
#include "streetmap/geometry.h"
#include "streetmap/io/code_page.h"

namespace streetmap {

class ClassMap;

// The fields of the layer that export writes, in this order; the five
// address fields only for a map with address records. Formats that keep
// at most ten characters of a field name get the short names.
enum class FeatureField {
  segment,
  name,
  nameIndex,
  classNumber,
  classLetter,
  firstAddress,
  firstSuffix,
  secondAddress,
  secondSuffix,
  zipCode,
};
inline constexpr int kFeatureFieldCount = 10;
inline constexpr int kBaseFieldCount = 5;  // the fields of every map

struct FeatureFieldEntry {
  FeatureField field;
  const char* name;       // the layer's field name
  const char* shortName;  // at most ten characters
  bool isInteger;         // otherwise text
};
inline constexpr std::array<FeatureFieldEntry, kFeatureFieldCount> kFeatureFields = {{
    {FeatureField::segment, "segment", "segment", true},
    {FeatureField::name, "name", "name", false},
    {FeatureField::nameIndex, "name_index", "name_index", true},
    {FeatureField::classNumber, "class_number", "class_num", true},
    {FeatureField::classLetter, "class_letter", "class_let", false},
    {FeatureField::firstAddress, "first_address", "first_addr", true},
    {FeatureField::firstSuffix, "first_suffix", "first_suf", false},
    {FeatureField::secondAddress, "second_address", "second_adr", true},
    {FeatureField::secondSuffix, "second_suffix", "second_suf", false},
    {FeatureField::zipCode, "zip_code", "zip_code", false},
}};
// Each field's entry stands at the field's own place.
constexpr bool FeatureFieldsInOrder() {
  for (int i = 0; i < kFeatureFieldCount; ++i) {
    if (static_cast<int>(kFeatureFields[i].field) != i) return false;
  }
  return true;
}
static_assert(FeatureFieldsInOrder());

// x = x0 + scale * coordX, y = y0 + scale * coordY.
struct GeoTransform {
  double x0 = 0.0;
  double y0 = 0.0;
  double scale = 1.0;
};

// Parses "X0,Y0,SCALE": three finite numbers, the scale not 0, that pass
// CheckGeoTransform.
bool ParseGeoTransform(const std::string& text, GeoTransform& transform, std::string& error);
// Whether the transform places each map coordinate, -32768 to 32767 on
// either axis, at a finite number of its own. False with the reason for a
// scale too close to 0 to keep its digits, a place past the largest
// number, or two coordinates that round to the same number.
bool CheckGeoTransform(const GeoTransform& transform, std::string& reason);
// "X0,Y0,SCALE" with every digit needed to give the same values back.
std::string FormatGeoTransform(const GeoTransform& transform);

// One segment as a feature: a line of two points with its field values,
// texts in UTF-8.
struct FeatureRecord {
  Point from;
  Point to;
  int segment;
  std::string name;
  int nameIndex;
  int classNumber;
  std::string classLetter;  // "a" to "j", or empty
  bool hasAddress;
  int32_t firstAddress;
  std::string firstSuffix;
  int32_t secondAddress;
  std::string secondSuffix;
  std::string zipCode;
  // A merged run's (export --merge): every vertex of its line, `from` and
  // `to` its ends; empty for one segment, whose line is from and to.
  std::vector<Point> line;
  std::string segments;  // a run's segments: "12-15"; "q01.str:12-15,q02.str:0-3" across tiles
  std::string tile;      // the tiles a record came from: "q01.str", "q01.str,q02.str"
};

// The segments of the map in segment order, placed by the transform, which
// must pass CheckGeoTransform.
std::vector<FeatureRecord> MapToFeatures(const StreetMap& map, const CodePage& codePage,
                                         const GeoTransform& transform);
// The same into `features`, whose storage is kept.
void MapToFeatures(const StreetMap& map, const CodePage& codePage, const GeoTransform& transform,
                   std::vector<FeatureRecord>& features);

// The map information as a row of named values (title in UTF-8, the eight
// parameters), for a map_info table or a layer's metadata.
inline constexpr int kMapInfoFieldCount = 9;
struct MapInfoRow {
  std::string title;
  std::array<double, kMapInfoFieldCount - 1> values;  // mileage_scale ... speed_other
};

// The fields of the map information, in the order a table or a member
// lists them: each with the row's member that holds it.
enum class MapInfoKind {
  text,     // the title
  integer,  // a whole number of 16 bits, in a real of the row
  real,
};
struct MapInfoFieldSpec {
  const char* name;
  MapInfoKind kind;
  int value;  // its place in MapInfoRow::values; -1 for the title
};
inline constexpr std::array<MapInfoFieldSpec, kMapInfoFieldCount> kMapInfoFields = {{
    {"title", MapInfoKind::text, -1},
    {"mileage_scale", MapInfoKind::real, 0},
    {"boundary1", MapInfoKind::integer, 1},
    {"boundary2", MapInfoKind::integer, 2},
    {"travel_cost", MapInfoKind::real, 3},
    {"mileage", MapInfoKind::real, 4},
    {"speed_highway", MapInfoKind::real, 5},
    {"speed_surface", MapInfoKind::real, 6},
    {"speed_other", MapInfoKind::real, 7},
}};
// The title alone is a text, and every value of the row has one field.
constexpr bool MapInfoFieldsCoverRow() {
  std::array<int, kMapInfoFieldCount - 1> uses{};
  for (const MapInfoFieldSpec& field : kMapInfoFields) {
    if ((field.kind == MapInfoKind::text) != (field.value < 0)) return false;
    if (field.value >= static_cast<int>(uses.size())) return false;
    if (field.value >= 0) ++uses[field.value];
  }
  for (int count : uses) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(MapInfoFieldsCoverRow());

MapInfoRow MapInfoToRow(const street::MapInfo& info, const CodePage& codePage);
// False with the reason when the title does not fit (95 bytes in the code
// page, no line end) or a value is not a number of its field's kind.
bool RowToMapInfo(const MapInfoRow& row, const CodePage& codePage, street::MapInfo& info,
                  std::string& error);

// A field's value as a layer gave it.
struct FieldValue {
  enum class Kind { null, integer, real, text };
  Kind kind = Kind::null;
  int64_t integer = 0;
  double real = 0.0;
  std::string text;  // UTF-8
};

// What a value of a feature is used for; the layer module finds the field
// for each (the export's names, short or long, and --name-field,
// --class-field for a foreign layer).
enum class FeatureRole {
  name,
  nameIndex,
  classNumber,
  classLetter,
  classWord,  // a foreign layer's class: a class word such as 12b, a number, or a class map's value
  firstAddress,
  firstSuffix,
  secondAddress,
  secondSuffix,
  zipCode,
};
inline constexpr int kFeatureRoleCount = 10;

// One feature of any line layer: its id, the vertices of each of its line
// strings, and the value for each role (null where the layer has no field).
struct SourceFeature {
  int64_t id = 0;
  std::string sourceId;               // the layer's own id, "@id way/4711"; empty: none
  bool hasLineGeometry = true;        // false: a point, a polygon, no geometry
  std::string geometryName;           // of a refused geometry, for the message
  std::vector<std::vector<Point>> lines;
  std::array<FieldValue, kFeatureRoleCount> values;
};

enum class Placement { asIs, fit, geoTransform };

struct ImportRules {
  Placement placement = Placement::asIs;
  GeoTransform transform;      // for Placement::geoTransform
  bool withAddresses = false;  // one address record per segment
  bool forStreetText = false;  // names must also read back from street text
  const ClassMap* classMap = nullptr;  // gives the class of each value of the class field
  bool linesOnly = false;      // features that are not lines are skipped and counted, not refused
};

// The kinds of fault a feature can have; each is counted once a feature.
enum class FaultKind { geometry, coordinate, name, nameIndex, classValue, address };
inline constexpr int kFaultKindCount = 6;
// How many features of each kind the report names.
inline constexpr int kFaultExamples = 3;

struct FaultGroup {
  int count = 0;                      // features with this kind of fault
  std::vector<std::string> examples;  // the first kFaultExamples: "feature 3 (@id way/12): ..."
};

// A kind of geometry that is not a line, with the features that hold it.
struct GeometryCount {
  std::string name;  // "Polygon"
  int count = 0;
};

struct ImportOutcome {
  bool ok = false;
  std::string refusal;    // the first fault: "feature 12: x coordinate 40000.5 outside -32768..32767"
  GeoTransform fitted;    // the transform --fit chose
  int featureCount = 0;
  int faultyFeatures = 0;  // features with at least one fault
  std::array<FaultGroup, kFaultKindCount> faults;  // by FaultKind
  std::vector<GeometryCount> otherGeometries;      // refused, or skipped with linesOnly
  int segmentsNeeded = 0;  // what the whole selection would take, past the capacities too
  int namesNeeded = 0;
  int shortLines = 0;       // empty and one-vertex lines, skipped
  int shortLineFeatures = 0;
  // Over the whole selection, past the capacities too: the segments of each
  // class (at number * kClassWordCount + letter) and their extent in map units.
  static constexpr int kClassWordCount = 11;  // no letter, a to j
  std::array<int, (street::kClassNumberMax + 1) * kClassWordCount> classSegments{};
  Box extent;
};

// Every pair of consecutive vertices becomes one segment. Features are
// grouped by name (as converted to the code page) in order of first
// appearance, so that a street is one name entry and unnamed ways share
// one; within a name, a line follows the one whose last vertex is its
// first, each chain starting where no other line of the name ends, else in
// feature order. A layer with name_index values (export's schema) keeps its
// order: consecutive segments share an entry while name and name_index
// stay the same. Every fault of every feature is counted and the capacities
// are counted past; any of them refuses the whole layer, nothing cut.
// Tables the map already has keep their storage.
ImportOutcome FeaturesToMap(std::span<const SourceFeature> features, const ImportRules& rules,
                            const CodePage& codePage, StreetMap& map);
inline ImportOutcome FeaturesToMap(const std::vector<SourceFeature>& features, const ImportRules& rules,
                                   const CodePage& codePage, StreetMap& map) {
  return FeaturesToMap(std::span<const SourceFeature>(features), rules, codePage, map);
}

// The attribute filter (OGR's) that keeps the line features alone.
inline constexpr char kLinesOnlyFilter[] = "OGR_GEOMETRY IN ('LINESTRING', 'MULTILINESTRING')";

// The refusal as lines for the user: the first fault alone where it is the
// only one; else each kind with its count and first features, what the
// selection holds against the capacities and what reduces it, a summary.
// `offerFilter`: the layer takes kLinesOnlyFilter as --where.
std::vector<std::string> FaultReport(const ImportOutcome& outcome, bool offerFilter = true);

// --fit: the uniform scale and shift that bring the points' bounding box
// into -32767..32767, centred. FeaturesToMap refuses the layer when this
// transform does not pass CheckGeoTransform.
GeoTransform FitTransform(std::span<const SourceFeature> features);

}  // namespace streetmap
