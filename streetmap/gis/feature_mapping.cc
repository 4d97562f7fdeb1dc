/*
 * Converts between a street map's fixed tables and geographic line features, both ways. Import
 * runs through FeaturesToMap: it empties the tables, settles the transform, has MapFeature check
 * each feature and collect its lines, then has WriteSegments order those lines and fill the
 * tables. A faulty feature does not stop the run; its faults gather in one shared ImportOutcome,
 * so the counts still cover the whole layer. Indices tie the working lists together: a line points
 * to its feature, and a feature to its name in NameGroups. Export reads the tables back through
 * MapToFeatures and places coordinates with the formula that the transform check tries out.
 */
#include "streetmap/gis/feature_mapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "common/address_record.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"
#include "streetmap/gis/class_map.h"
#include "streetmap/check/check_text.h"
#include "streetmap/gis/line_order.h"

namespace streetmap {

namespace {

constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;
// A fitted layer spans -32767..32767, the same distance on both sides of 0, so -32768 stays
// unused.
constexpr int kFitHalfRange = 32767;
constexpr int kClassNumberMax = street::kClassNumberMax;
// The letters a to j are stored as 1 to 10; 0 means no letter.
constexpr int kClassLetterCount = 10;

// The shortest text that gives the value back, without an exponent for
// values of everyday size.
std::string FormatNumber(double value) {
  char text[64];
  auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  auto result = std::to_chars(text, text + sizeof text, value, format);
  return std::string(text, result.ptr);
}

// The shortest text that gives the value back, in whichever notation is
// shorter: for messages about numbers of any size.
std::string ShortestNumber(double value) {
  // The longest text in this form, such as -2.2250738585072014e-308, takes 24 characters, so the
  // buffer always suffices and the error code need not be looked at.
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Where the transform puts one map coordinate; the one formula of export
// and of the transform check.
double PlaceCoordinate(double origin, double scale, int coordinate) {
  return origin + scale * coordinate;
}

// Finite, not 0, and below the smallest normal number.
bool IsSubnormal(double value) {
  return value != 0.0 && std::fabs(value) < std::numeric_limits<double>::min();
}

// Whether every map coordinate surely lands on a finite, normal (or zero)
// number of its own, so that CheckGeoTransform need not place each one.
// Rounding keeps the order, so the places run one way: when both ends are
// finite, every place is. Each place rounds twice (the product, then the
// sum), each time by at most 2^-53 of its size and 2^-1075, so it lies
// within 2.001 * (2^-53 * reach + 2^-1075) of its exact value, reach being
// |origin| + 32768 |scale|. Neighbours lie exactly |scale| apart, and the
// scale is normal (2^-1022 or more): a scale of 2^-50 * reach or more
// keeps every two places apart. Then only the places about 0 can be too
// close to it: the first placed above -2^-1022, found by halving, and the
// next. Anything else is left to the placing one by one.
bool SurelyApart(double origin, double scale) {
  // With a negative scale the places are those of the opposite origin and
  // scale, negated: they run upwards then too.
  const double upwardOrigin = scale < 0 ? -origin : origin;
  const double upwardScale = std::fabs(scale);
  const auto place = [&](int coordinate) {
    return PlaceCoordinate(upwardOrigin, upwardScale, coordinate);
  };
  // kCoordinateMin is negative, so the subtraction adds 32768 times the scale.
  const double reach = std::fabs(origin) - kCoordinateMin * upwardScale;
  // The comparison is negated so that a reach that is infinite or not a number also counts as not
  // surely apart.
  if (!(upwardScale >= 0x1p-50 * reach) || !std::isfinite(place(kCoordinateMin)) ||
      !std::isfinite(place(kCoordinateMax))) {
    return false;
  }
  // The halving ends at the first coordinate placed above -2^-1022, or at 32768 when there is
  // none, and then the loop after it does not run. With origin 0 and scale 1 it ends at 0: that
  // place is exactly 0, the next is 1, and neither is subnormal.
  const double smallest = std::numeric_limits<double>::min();
  int low = kCoordinateMin;
  int high = kCoordinateMax + 1;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (place(middle) > -smallest) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // Two places are enough: a third would lie two steps of at least 2^-1022 beyond a place above
  // -2^-1022, and so past the subnormal range.
  for (int coordinate = low; coordinate <= std::min(low + 1, kCoordinateMax); ++coordinate) {
    if (IsSubnormal(place(coordinate))) return false;
  }
  return true;
}

// The value as refusals show it: a null is made visible and a text is quoted, where AsText gives
// the bare content.
std::string FormatValue(const FieldValue& value) {
  switch (value.kind) {
    case FieldValue::Kind::null:
      return "(null)";
    case FieldValue::Kind::integer:
      return std::to_string(value.integer);
    case FieldValue::Kind::real:
      return FormatNumber(value.real);
    case FieldValue::Kind::text:
      return Quoted(value.text);
  }
  return "";
}

// A whole number as the value stands: an integer, a real without a
// fraction, or a text of an optional minus sign and digits.
bool AsInteger(const FieldValue& value, int64_t& out) {
  switch (value.kind) {
    case FieldValue::Kind::null:
      return false;
    case FieldValue::Kind::integer:
      out = value.integer;
      return true;
    case FieldValue::Kind::real:
      // Whole and within 9e15: the conversion is exact there.
      if (!std::isfinite(value.real) || std::fabs(value.real) > 9e15 ||
          static_cast<double>(static_cast<int64_t>(value.real)) != value.real) {
        return false;
      }
      out = static_cast<int64_t>(value.real);
      return true;
    case FieldValue::Kind::text: {
      const std::string& text = value.text;
      if (text.empty()) return false;
      // from_chars takes neither a leading blank nor a plus sign, and the end test refuses
      // trailing characters. A text such as "12a" still leaves 12 in `out`, so callers may use
      // `out` only when the result is true.
      auto result = std::from_chars(text.data(), text.data() + text.size(), out);
      return result.ec == std::errc() && result.ptr == text.data() + text.size();
    }
  }
  return false;
}

// A null gives an empty text, so a feature without a name and one with an empty name share the
// same name.
std::string AsText(const FieldValue& value) {
  switch (value.kind) {
    case FieldValue::Kind::null:
      return "";
    case FieldValue::Kind::integer:
      return std::to_string(value.integer);
    case FieldValue::Kind::real:
      return FormatNumber(value.real);
    case FieldValue::Kind::text:
      return value.text;
  }
  return "";
}

// The value as AsText gives it, without copying a text value.
std::string_view TextOf(const FieldValue& value, std::string& scratch) {
  // The result views either the value's own text or `scratch`, so both must stay alive and
  // unchanged while it is in use.
  if (value.kind == FieldValue::Kind::text) return value.text;
  scratch = AsText(value);
  return scratch;
}

// "feature 12: ", with the layer's own id where it has one: "feature 12 (@id way/4711): ".
std::string FeaturePrefix(const SourceFeature& feature) {
  std::string prefix = "feature " + std::to_string(feature.id);
  if (!feature.sourceId.empty()) prefix += " (" + street::VisibleValue(feature.sourceId) + ")";
  return prefix + ": ";
}

// Converts a text value to the code page; the refusal names the field.
bool ToCodePage(std::string_view utf8, const char* field, std::size_t maxBytes,
                const CodePage& codePage, std::string& bytes, std::string& refusal) {
  std::size_t badOffset = 0;
  if (!codePage.FromUtf8(utf8, bytes, badOffset)) {
    refusal = std::string(field) + " " + Quoted(utf8) + " holds a character that " + codePage.Name() +
              " lacks (at byte " + std::to_string(badOffset) + ")";
    return false;
  }
  // The converted bytes are searched by their length; a search that stops at a zero byte could not
  // find one in the middle.
  const auto holds = [&](char c) { return std::memchr(bytes.data(), c, bytes.size()) != nullptr; };
  if (holds('\0') || holds('\r') || holds('\n')) {
    refusal = std::string(field) + " " + Quoted(utf8) + " holds a zero byte or a line end";
    return false;
  }
  // The limit counts bytes of the code page, not of the UTF-8 text, so a name may be longer in
  // UTF-8 than the limit and still fit.
  if (bytes.size() > maxBytes) {
    refusal = std::string(field) + " " + Quoted(utf8) + " is " + std::to_string(bytes.size()) +
              " bytes in " + codePage.Name() + ", longer than " + std::to_string(maxBytes);
    return false;
  }
  return true;
}

// Rounds to the nearest whole coordinate, halves away from 0, and tests the range after rounding:
// 32767.4 becomes 32767, but 32767.5 becomes 32768 and is refused. A value that is not a number
// passes both comparisons, hence the separate test for finite values. The refusal shows the value
// before rounding.
bool ToCoordinate(double value, const char* axis, std::int16_t& out, std::string& refusal) {
  double rounded = std::round(value);
  if (!std::isfinite(value) || rounded < kCoordinateMin || rounded > kCoordinateMax) {
    refusal = std::string(axis) + " coordinate " + FormatNumber(value) + " outside " +
              std::to_string(kCoordinateMin) + ".." + std::to_string(kCoordinateMax);
    return false;
  }
  out = static_cast<std::int16_t>(rounded);
  return true;
}

// The class number and letter code of a feature, from the export's two
// fields, or from a foreign layer's class: looked up in the class map
// where there is one, else a class word or a whole number.
bool FeatureClass(const SourceFeature& feature, const ClassMap* classMap, int& number, int& letter,
                  std::string& refusal) {
  // The number and letter fields are read first, and the class value may then override them. A
  // fault in either field refuses the feature even where the class map would have replaced what it
  // gave.
  const FieldValue& numberValue = feature.values[static_cast<int>(FeatureRole::classNumber)];
  const FieldValue& letterValue = feature.values[static_cast<int>(FeatureRole::classLetter)];
  const FieldValue& wordValue = feature.values[static_cast<int>(FeatureRole::classWord)];
  const std::string range = "0.." + std::to_string(kClassNumberMax);
  number = 0;
  letter = 0;
  int64_t whole = 0;
  if (numberValue.kind != FieldValue::Kind::null) {
    if (!AsInteger(numberValue, whole) || whole < 0 || whole > kClassNumberMax) {
      refusal = "class_number " + FormatValue(numberValue) + " outside " + range;
      return false;
    }
    number = static_cast<int>(whole);
  }
  if (letterValue.kind != FieldValue::Kind::null) {
    std::string scratch;
    std::string_view text = TextOf(letterValue, scratch);
    // The letter c, for example, gives 3. An empty text passes as no letter, like a null; anything
    // else is refused, capitals included.
    if (text.size() == 1 && text[0] >= 'a' && text[0] < 'a' + kClassLetterCount) {
      letter = text[0] - 'a' + 1;
    } else if (!text.empty()) {
      refusal = "class_letter " + FormatValue(letterValue) + " is not one of a to j";
      return false;
    }
  }
  // No value, or an empty text, as a layer gives for a field left unset.
  const bool noValue = wordValue.kind == FieldValue::Kind::null ||
                       (wordValue.kind == FieldValue::Kind::text && wordValue.text.empty());
  // With a class map the class value alone decides: a missing one is a refusal, even when the
  // number and letter fields hold something.
  if (classMap != nullptr) {
    if (noValue) {
      refusal = "no class to look up in the class map " + Quoted(classMap->Name()) +
                "; keep only the features that have one (--where)";
      return false;
    }
    std::string scratch;
    const ClassCode* code = classMap->Find(TextOf(wordValue, scratch));
    if (code == nullptr) {
      refusal = "class " + Quoted(TextOf(wordValue, scratch)) + " is not in the class map " +
                Quoted(classMap->Name()) + ", which has no * line for the other values";
      return false;
    }
    number = code->number;
    letter = code->letter;
    return true;
  }
  // Without a class value, what the two fields gave stands, or 0 and 0 where they are null.
  if (noValue) return true;
  if (wordValue.kind != FieldValue::Kind::text) {
    if (!AsInteger(wordValue, whole)) {
      refusal = "class " + FormatValue(wordValue) + " is not a whole number in " + range;
      return false;
    }
    if (whole < 0 || whole > kClassNumberMax) {
      refusal = "class " + FormatValue(wordValue) + " outside " + range;
      return false;
    }
    // A whole number replaces the number only; a letter from class_letter stays.
    number = static_cast<int>(whole);
    return true;
  }
  ClassCode code;
  switch (ReadClassWord(wordValue.text, code)) {
    case ClassWordResult::ok:
      number = code.number;
      letter = code.letter;
      return true;
    case ClassWordResult::outOfRange:
      refusal = "class " + FormatValue(wordValue) + " outside " + range;
      return false;
    case ClassWordResult::notAWord:
      break;
  }
  refusal = "class " + FormatValue(wordValue) +
            " is not a class word such as 12b; give a table of classes with --class-map FILE, "
            "or --class-map osm for OpenStreetMap's highway values";
  return false;
}

// Fills the address record from five values, numbers first and texts after them. On a refusal the
// record may be partly filled, which does no harm to the map because the caller marks the feature
// as faulty and its lines are dropped.
bool FeatureAddress(const SourceFeature& feature, const CodePage& codePage,
                    street::AddressRecord& record, std::string& refusal) {
  auto value = [&](FeatureRole role) -> const FieldValue& {
    return feature.values[static_cast<int>(role)];
  };
  record = street::BlankAddressRecord();
  bool any = false;
  for (FeatureRole role : {FeatureRole::firstAddress, FeatureRole::firstSuffix,
                           FeatureRole::secondAddress, FeatureRole::secondSuffix,
                           FeatureRole::zipCode}) {
    any = any || value(role).kind != FieldValue::Kind::null;
  }
  // The blank record stays as it is only where all five values are null. Once one is set the
  // others are written too: a null number as 0, a null text as zero bytes.
  if (!any) return true;
  struct NumberField {
    FeatureRole role;
    const char* name;
    int32_t* target;
  };
  for (const NumberField& field :
       {NumberField{FeatureRole::firstAddress, "first_address", &record.firstAddress},
        NumberField{FeatureRole::secondAddress, "second_address", &record.secondAddress}}) {
    const FieldValue& number = value(field.role);
    int64_t whole = 0;
    if (number.kind == FieldValue::Kind::null) {
      whole = 0;
    } else if (!AsInteger(number, whole) || whole < std::numeric_limits<int32_t>::min() ||
               whole > std::numeric_limits<int32_t>::max()) {
      refusal = std::string(field.name) + " " + FormatValue(number) +
                " is not a whole number of 32 bits";
      return false;
    }
    *field.target = static_cast<int32_t>(whole);
  }
  std::string scratch;
  std::string bytes;
  struct TextField {
    FeatureRole role;
    const char* name;
    char* target;
    std::size_t size;
  };
  for (const TextField& field :
       {TextField{FeatureRole::firstSuffix, "first_suffix", record.firstSuffix,
                  sizeof record.firstSuffix},
        TextField{FeatureRole::secondSuffix, "second_suffix", record.secondSuffix,
                  sizeof record.secondSuffix},
        TextField{FeatureRole::zipCode, "zip_code", record.zipCode, sizeof record.zipCode}}) {
    if (!ToCodePage(TextOf(value(field.role), scratch), field.name, field.size - 1, codePage, bytes,
                    refusal)) {
      return false;
    }
    // Clearing the field first drops what the blank record held there. The text is at most one
    // byte shorter than the field, so at least one zero byte always follows it.
    std::memset(field.target, 0, field.size);
    std::memcpy(field.target, bytes.data(), bytes.size());
  }
  return true;
}

// A line of a feature in map coordinates, two vertices or more.
struct MappedLine {
  int feature = 0;  // its index in the layer
  // Kept flat: vertex v has its x at 2v and its y at 2v + 1. Three vertices make six numbers and
  // two segments.
  std::vector<std::int16_t> coordinates;  // x and y of each vertex
};

// What a feature's segments take from it.
struct MappedFeature {
  // A faulty feature has no lines in the list, but its name and segment count still go into the
  // totals that the outcome reports.
  bool faulty = false;
  int name = -1;  // its name in NameGroups; -1: a name that does not fit
  // Set by any name_index that is not null, even one that turns out not to be a whole number.
  bool hasIndex = false;
  int64_t nameIndex = 0;
  int classNumber = 0;
  int classLetter = 0;
  // Counted over its lines of two vertices or more, whether or not their coordinates fit.
  int segmentCount = 0;
  street::AddressRecord address = street::BlankAddressRecord();
};

// The layer's distinct names in the code page, in the order they are met.
struct NameGroups {
  std::vector<std::string> names;
  // Looks up a name's place in `names`, and grows together with it. The key is the converted text,
  // so two UTF-8 texts that convert to the same bytes share one place.
  std::unordered_map<std::string, int> index;
  // Features in a row mostly carry one name: converted and checked once.
  bool checked = false;
  std::string checkedText;  // UTF-8
  int checkedName = -1;
  // Kept along with the name, so that each further feature with the same bad name gets the same
  // refusal and is counted as well.
  std::string checkedFault;
};

// The name's place in `names`, or -1 with the fault.
int NameOf(std::string_view text, const ImportRules& rules, const CodePage& codePage,
           NameGroups& names, std::string& fault) {
  if (names.checked && text == names.checkedText) {
    fault = names.checkedFault;
    return names.checkedName;
  }
  std::string bytes;
  fault.clear();
  // The street text rules are tried only on a name that converted, so the first fault found is the
  // one reported.
  if (ToCodePage(text, "name", street::kNameMaxLength, codePage, bytes, fault) && rules.forStreetText) {
    // The blank test looks at the first byte with strchr, which would also match a zero byte at
    // the end of its list; ToCodePage has already refused names that hold one.
    if (bytes.find_first_of("\"|") != std::string::npos) {
      fault = "name " + Quoted(text) + " holds a double quote or a bar, which street text cannot hold";
    } else if (!bytes.empty() && std::strchr(" \t\f", bytes[0]) != nullptr) {
      fault = "name " + Quoted(text) + " begins with a blank, which street text drops";
    }
  }
  int name = -1;
  if (fault.empty()) {
    // The new name's place is the size of `names` before it is added: with two names known, the
    // third gets 2. The map copies the key, so `bytes` can still be moved into the list.
    auto [entry, added] = names.index.try_emplace(bytes, static_cast<int>(names.names.size()));
    if (added) names.names.push_back(std::move(bytes));
    name = entry->second;
  }
  names.checked = true;
  names.checkedText.assign(text);
  names.checkedName = name;
  names.checkedFault = fault;
  return name;
}

// Checks every value of one feature, counting each kind of fault once, and
// places its lines; a faulty feature keeps none.
void MapFeature(std::span<const SourceFeature> features, int index, const ImportRules& rules,
                const CodePage& codePage, const GeoTransform& transform, NameGroups& names,
                MappedFeature& mapped, std::vector<MappedLine>& lines, ImportOutcome& outcome) {
  const SourceFeature& feature = features[index];
  auto fault = [&](FaultKind kind, const std::string& why) {
    // A feature with a bad class and a bad name adds 1 to each of the two groups but only 1 to
    // faultyFeatures. The outcome's refusal keeps the first fault of the whole layer.
    FaultGroup& group = outcome.faults[static_cast<int>(kind)];
    ++group.count;
    std::string text = FeaturePrefix(feature) + why;
    // The example takes a copy, because the next line may move the text away.
    if (group.examples.size() < static_cast<std::size_t>(kFaultExamples)) group.examples.push_back(text);
    if (outcome.refusal.empty()) outcome.refusal = std::move(text);
    if (!mapped.faulty) ++outcome.faultyFeatures;
    mapped.faulty = true;
  };
  if (!feature.hasLineGeometry) {
    auto known = std::find_if(outcome.otherGeometries.begin(), outcome.otherGeometries.end(),
                              [&](const GeometryCount& kind) { return kind.name == feature.geometryName; });
    if (known == outcome.otherGeometries.end()) {
      outcome.otherGeometries.push_back({feature.geometryName, 1});
    } else {
      ++known->count;
    }
    if (!rules.linesOnly) fault(FaultKind::geometry, "a " + feature.geometryName + " is not a line string");
    // The feature keeps its defaults: name -1, no index and no segments. So it adds nothing to the
    // lines or the totals, and has no say in whether the layer's order is kept.
    return;
  }
  std::string refusal;
  // Each check runs even after another has failed, so that the outcome counts the faults of every
  // kind that a feature has.
  if (!FeatureClass(feature, rules.classMap, mapped.classNumber, mapped.classLetter, refusal)) {
    fault(FaultKind::classValue, refusal);
  }
  std::string scratch;
  mapped.name = NameOf(TextOf(feature.values[static_cast<int>(FeatureRole::name)], scratch), rules,
                       codePage, names, refusal);
  if (mapped.name < 0) fault(FaultKind::name, refusal);
  const FieldValue& indexValue = feature.values[static_cast<int>(FeatureRole::nameIndex)];
  mapped.hasIndex = indexValue.kind != FieldValue::Kind::null;
  if (mapped.hasIndex && !AsInteger(indexValue, mapped.nameIndex)) {
    fault(FaultKind::nameIndex, "name_index " + FormatValue(indexValue) + " is not a whole number");
  }
  if (rules.withAddresses && !FeatureAddress(feature, codePage, mapped.address, refusal)) {
    fault(FaultKind::address, refusal);
  }

  // Segments are counted in a pass of their own, because the placing below stops at the first
  // vertex outside the range, while the total needed must cover the whole feature.
  bool shortLine = false;
  for (const auto& line : feature.lines) {
    if (line.size() < 2) {
      ++outcome.shortLines;
      shortLine = true;
    } else {
      mapped.segmentCount += static_cast<int>(line.size() - 1);
    }
  }
  // Marks where this feature's lines begin, so that they can all be taken back if it proves
  // faulty.
  const std::size_t firstLine = lines.size();
  for (const auto& line : feature.lines) {
    if (line.size() < 2) continue;
    MappedLine& placed = lines.emplace_back();
    placed.feature = index;
    placed.coordinates.resize(2 * line.size());
    bool inside = true;
    for (std::size_t v = 0; v < line.size() && inside; ++v) {
      // The reverse of PlaceCoordinate: with an origin of 500000 and a scale of 10, an x of 500123
      // gives 12.3, which is rounded to 12.
      double mapX = (line[v].x - transform.x0) / transform.scale;
      double mapY = (line[v].y - transform.y0) / transform.scale;
      // The y is tried only when the x fits, so the refusal keeps the first value found outside
      // the range.
      inside = ToCoordinate(mapX, "x", placed.coordinates[2 * v], refusal) &&
               ToCoordinate(mapY, "y", placed.coordinates[2 * v + 1], refusal);
    }
    if (!inside) {
      fault(FaultKind::coordinate, refusal);
      // Leaving the loop here keeps the coordinate fault to one per feature, however many vertices
      // lie outside.
      break;
    }
  }
  if (shortLine) ++outcome.shortLineFeatures;
  outcome.segmentsNeeded += mapped.segmentCount;
  // Lines are placed even after an earlier fault, to find bad coordinates too, and are dropped
  // here. WriteSegments therefore sees only lines of features without a fault.
  if (mapped.faulty) lines.resize(firstLine);
}

// A line and the name entry its segments take.
struct OrderedLine {
  int line;
  // Its place in the list of entries, which is also its index in the map's name table.
  int entry;
};

// The lines in the order they are written, each with its name entry; and
// the first line of each entry.
void OrderLines(const std::vector<MappedFeature>& mapped, const std::vector<MappedLine>& lines,
                const NameGroups& names, bool keepOrder, std::vector<OrderedLine>& order,
                std::vector<int>& entryLines) {
  if (keepOrder) {
    // A feature's later lines keep the entry of its first.
    int lastFeature = -1;
    int lastName = -1;
    bool lastHadIndex = false;
    int64_t lastIndex = 0;
    for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
      const MappedFeature& feature = mapped[lines[l].feature];
      // Only the line before is compared, so a name that comes back after another one starts a new
      // entry: A, B, A makes three. With equal names, the indices 4, 4, 5 make two entries, and a
      // missing index matches its neighbour's.
      bool same = !entryLines.empty() &&
                  (lines[l].feature == lastFeature ||
                   (feature.name == lastName &&
                    (!feature.hasIndex || !lastHadIndex || feature.nameIndex == lastIndex)));
      if (!same) entryLines.push_back(l);
      order.push_back({l, static_cast<int>(entryLines.size()) - 1});
      lastFeature = lines[l].feature;
      lastName = feature.name;
      lastHadIndex = feature.hasIndex;
      lastIndex = feature.nameIndex;
    }
    return;
  }
  // Without name indices, lines are grouped by name wherever they stand in the layer. Each feature
  // with a line here has a name of 0 or more, since a name that does not fit is a fault and costs
  // the feature its lines.
  std::vector<std::vector<int>> linesOf(names.names.size());
  std::vector<int> nameOrder;
  for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
    std::vector<int>& same = linesOf[mapped[lines[l].feature].name];
    // Records names in the order of their first line, so a name carried only by faulty features
    // gets no entry.
    if (same.empty()) nameOrder.push_back(mapped[lines[l].feature].name);
    same.push_back(l);
  }
  std::vector<LineEnds> ends;
  for (int name : nameOrder) {
    const std::vector<int>& same = linesOf[name];
    ends.clear();
    for (int l : same) {
      const std::vector<std::int16_t>& c = lines[l].coordinates;
      // Only the first and last vertex of a line matter for joining it to others of its name.
      ends.push_back({VertexKey(c[0], c[1]), VertexKey(c[c.size() - 2], c[c.size() - 1])});
    }
    const int entry = static_cast<int>(entryLines.size());
    // The path holds positions within `ends`, which run parallel to `same`; `same` turns them back
    // into line numbers.
    std::vector<int> path = PathOrder(ends);
    entryLines.push_back(same[path[0]]);
    for (int p : path) order.push_back({same[p], entry});
  }
}

// Writes the segments and names that fit; counts the names of the whole
// selection, and words the first capacity passed where no feature is at fault.
void WriteSegments(std::span<const SourceFeature> features, const std::vector<MappedFeature>& mapped,
                   const std::vector<MappedLine>& lines, const NameGroups& names, bool keepOrder,
                   bool withAddresses, StreetMap& map, ImportOutcome& outcome) {
  std::vector<OrderedLine> order;
  std::vector<int> entryLines;
  OrderLines(mapped, lines, names, keepOrder, order, entryLines);
  if (keepOrder) {
    outcome.namesNeeded = static_cast<int>(entryLines.size());
  } else {
    // Faulty features count too, where their name fits.
    std::vector<bool> used(names.names.size(), false);
    for (const MappedFeature& feature : mapped) {
      // A feature without segments, such as one of another geometry, needs no name entry.
      if (feature.segmentCount > 0 && feature.name >= 0 && !used[feature.name]) {
        used[feature.name] = true;
        ++outcome.namesNeeded;
      }
    }
  }
  const int entryCount = std::min(static_cast<int>(entryLines.size()), street::kNameCapacity);
  for (int entry = 0; entry < entryCount; ++entry) {
    // NameOf has held the name to kNameMaxLength bytes, and FeaturesToMap has zeroed the table, so
    // the rest of the entry stays zero.
    const std::string& name = names.names[mapped[lines[entryLines[entry]].feature].name];
    std::memcpy(map.names->entries[entry], name.data(), name.size());
  }
  // Goes on counting past the capacity, though nothing is written there, so that the class counts
  // and the extent cover each line that was kept.
  int segmentCount = 0;
  for (const OrderedLine& ordered : order) {
    const MappedLine& line = lines[ordered.line];
    const MappedFeature& feature = mapped[line.feature];
    const std::vector<std::int16_t>& c = line.coordinates;
    // Here v is the position of the end vertex's x, and the start vertex lies two numbers before
    // it. Six numbers give v = 2 and v = 4, thus two segments.
    for (std::size_t v = 2; v + 1 < c.size(); v += 2) {
      // The count passes this value just once, at the first segment that no longer fits. A fault
      // of a feature has already filled the refusal and goes first.
      if (segmentCount == street::kSegmentCapacity && outcome.refusal.empty()) {
        outcome.refusal = FeaturePrefix(features[line.feature]) + "segment " +
                          std::to_string(segmentCount + 1) + " is more than the " +
                          std::to_string(street::kSegmentCapacity) + " a map holds";
      }
      // Keeps the position within the table of counts, which has a row for each class number and a
      // column for each letter, column 0 being no letter.
      if (feature.classNumber >= 0 && feature.classNumber <= street::kClassNumberMax && feature.classLetter >= 0 &&
          feature.classLetter < ImportOutcome::kClassWordCount) {
        ++outcome.classSegments[feature.classNumber * ImportOutcome::kClassWordCount + feature.classLetter];
      }
      outcome.extent.Add(Point{static_cast<double>(c[v - 2]), static_cast<double>(c[v - 1])});
      outcome.extent.Add(Point{static_cast<double>(c[v]), static_cast<double>(c[v + 1])});
      // Entries never go down along the order, so after the first one past the name capacity no
      // later segment is written. That keeps addresses[i] in step with records[i].
      if (segmentCount < street::kSegmentCapacity && ordered.entry < street::kNameCapacity) {
        street::StreetSegment& segment = map.segments->records[segmentCount];
        segment.coord1 = c[v - 2];
        segment.coord2 = c[v - 1];
        segment.coord3 = c[v];
        segment.coord4 = c[v + 1];
        segment.nameIndex = static_cast<int16_t>(ordered.entry);
        segment.classBits = street::StoreClass(0, feature.classNumber, feature.classLetter);
        if (withAddresses) map.addresses.push_back(feature.address);
      }
      ++segmentCount;
    }
  }
  // Worded last, so a faulty feature or too many segments takes precedence. The line at index
  // kNameCapacity in the list is the first whose name finds no room.
  if (static_cast<int>(entryLines.size()) > street::kNameCapacity && outcome.refusal.empty()) {
    const SourceFeature& first = features[lines[entryLines[street::kNameCapacity]].feature];
    std::string scratch;
    outcome.refusal = FeaturePrefix(first) + "name " +
                      Quoted(TextOf(first.values[static_cast<int>(FeatureRole::name)], scratch)) +
                      " would be name entry " + std::to_string(street::kNameCapacity + 1) +
                      ", more than the " + std::to_string(street::kNameCapacity) + " a map holds";
  }
  // Both tables store the index of their last entry rather than a count, so an empty one holds -1.
  map.segments->lastSegment = static_cast<int16_t>(std::min(segmentCount, street::kSegmentCapacity) - 1);
  map.names->lastName = static_cast<int16_t>(entryCount - 1);
}

}  // namespace

// Reads the option's three numbers and puts them through CheckGeoTransform. The caller's transform
// changes only when everything has passed.
bool ParseGeoTransform(const std::string& text, GeoTransform& transform, std::string& error) {
  double values[3];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t end = i < 2 ? text.find(',', start) : text.size();
    if (end == std::string::npos) end = text.size();
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    // from_chars also reads words such as inf and nan as numbers, hence the test for finite values
    // after it.
    auto result = std::from_chars(first, last, values[i]);
    if (first == last || result.ec != std::errc() || result.ptr != last ||
        !std::isfinite(values[i])) {
      error = "--geotransform \"" + text + "\" is not X0,Y0,SCALE (three numbers)";
      return false;
    }
    start = end + 1;
  }
  if (values[2] == 0.0) {
    error = "--geotransform \"" + text + "\": the scale must not be 0";
    return false;
  }
  GeoTransform parsed{values[0], values[1], values[2]};
  std::string reason;
  if (!CheckGeoTransform(parsed, reason)) {
    error = "--geotransform \"" + text + "\": " + reason;
    return false;
  }
  transform = parsed;
  return true;
}

// Checks that each of the 65536 map coordinates gets a place of its own on both axes, so that
// exported positions can be told apart. Cheap tests on the numbers come first, and coordinates are
// placed one by one only where SurelyApart cannot answer.
bool CheckGeoTransform(const GeoTransform& transform, std::string& reason) {
  const double scale = transform.scale;
  if (!std::isfinite(transform.x0) || !std::isfinite(transform.y0) || !std::isfinite(scale)) {
    reason = "it is not three finite numbers";
    return false;
  }
  if (scale == 0.0) {
    reason = "the scale must not be 0";
    return false;
  }
  // SurelyApart builds on a scale of normal size, so this test has to come before it.
  if (std::fpclassify(scale) == FP_SUBNORMAL) {
    reason = "the scale " + ShortestNumber(scale) + " is too close to 0: below " +
             ShortestNumber(std::numeric_limits<double>::min()) + " a number keeps too few digits";
    return false;
  }
  // Rounding keeps the order, so neighbours that differ keep every
  // coordinate apart.
  const struct {
    const char* axis;
    double origin;
  } axes[] = {{"x", transform.x0}, {"y", transform.y0}};
  for (const auto& entry : axes) {
    // The usual case ends here: with origin 500000 and scale 1 the reach is 532768, and 2^-50 of
    // that is far below 1. This saves placing 65536 coordinates on the axis.
    if (SurelyApart(entry.origin, scale)) continue;
    // No place equals NaN: the first has no neighbour before it.
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int coordinate = kCoordinateMin; coordinate <= kCoordinateMax; ++coordinate) {
      const double placed = PlaceCoordinate(entry.origin, scale, coordinate);
      // Called only when there is something to refuse, so the loop builds no text on its way.
      auto where = [&] { return std::string(entry.axis) + " = " + ShortestNumber(placed); };
      if (!std::isfinite(placed)) {
        reason = "map coordinate " + std::to_string(coordinate) + " would lie at " + where();
        return false;
      }
      if (IsSubnormal(placed)) {
        reason = "map coordinate " + std::to_string(coordinate) + " would lie at " + where() +
                 ", too close to 0 to keep its digits";
        return false;
      }
      // With origin 1e16 and scale 1, doubles lie 2 apart: coordinate -32768 is placed at
      // 9999999999967232, and -32767 is rounded to the same number, so the transform is refused at
      // the second step.
      if (placed == previous) {
        reason = "map coordinates " + std::to_string(coordinate - 1) + " and " + std::to_string(coordinate) +
                 " would both lie at " + where();
        return false;
      }
      previous = placed;
    }
  }
  return true;
}

std::string FormatGeoTransform(const GeoTransform& transform) {
  return FormatNumber(transform.x0) + "," + FormatNumber(transform.y0) + "," +
         FormatNumber(transform.scale);
}

// Gives one feature for each segment, in table order, from the raw tables of the map. The vector
// is the caller's, so that its storage can serve again.
void MapToFeatures(const StreetMap& map, const CodePage& codePage, const GeoTransform& transform,
                   std::vector<FeatureRecord>& features) {
  const int count = map.SegmentCount();
  // Records from an earlier call stay in the vector, which is why the loop clears a name, letter
  // or address text that is absent instead of skipping it.
  features.resize(count > 0 ? count : 0);
  auto place = [&](int x, int y) {
    return Point{PlaceCoordinate(transform.x0, transform.scale, x),
                 PlaceCoordinate(transform.y0, transform.scale, y)};
  };
  // Segments in a row mostly share their name: each converted once.
  int convertedIndex = -1;
  std::string convertedName;
  for (int i = 0; i < count; ++i) {
    const street::StreetSegment& segment = map.segments->records[i];
    FeatureRecord& feature = features[i];
    feature.from = place(segment.coord1, segment.coord2);
    feature.to = place(segment.coord3, segment.coord4);
    feature.segment = i;
    feature.nameIndex = segment.nameIndex;
    // An index outside the name table gives an empty name, while the number itself is still
    // exported as it stands.
    if (segment.nameIndex >= 0 && segment.nameIndex < map.NameCount()) {
      if (segment.nameIndex != convertedIndex) {
        convertedName = codePage.ToUtf8(
            street::FieldText(map.names->entries[segment.nameIndex], street::kNameEntrySize));
        convertedIndex = segment.nameIndex;
      }
      feature.name = convertedName;
    } else {
      feature.name.clear();
    }
    feature.classNumber = street::ClassNumber(segment.classBits);
    int letter = street::ClassLetter(segment.classBits);
    // The reverse of the import: 2 becomes b. A code of 0 or above 10 gives an empty text.
    if (letter >= 1 && letter <= kClassLetterCount) {
      feature.classLetter.assign(1, static_cast<char>('a' + letter - 1));
    } else {
      feature.classLetter.clear();
    }
    // One answer for the whole map: if it holds any address, each segment counts as having one,
    // and those past the end of the list get the blank record.
    feature.hasAddress = !map.addresses.empty();
    street::AddressRecord record = feature.hasAddress && static_cast<std::size_t>(i) < map.addresses.size()
                                       ? map.addresses[i]
                                       : street::BlankAddressRecord();
    feature.firstAddress = feature.hasAddress ? record.firstAddress : 0;
    feature.secondAddress = feature.hasAddress ? record.secondAddress : 0;
    auto text = [&](const char* bytes, std::size_t width, std::string& utf8) {
      if (feature.hasAddress) {
        utf8 = codePage.ToUtf8(street::FieldText(bytes, width));
      } else {
        utf8.clear();
      }
    };
    text(record.firstSuffix, street::kSuffixSize, feature.firstSuffix);
    text(record.secondSuffix, street::kSuffixSize, feature.secondSuffix);
    text(record.zipCode, street::kZipCodeSize, feature.zipCode);
  }
}

std::vector<FeatureRecord> MapToFeatures(const StreetMap& map, const CodePage& codePage,
                                         const GeoTransform& transform) {
  std::vector<FeatureRecord> features;
  MapToFeatures(map, codePage, transform, features);
  return features;
}

MapInfoRow MapInfoToRow(const street::MapInfo& info, const CodePage& codePage) {
  MapInfoRow row;
  row.title = codePage.ToUtf8(street::FieldText(info.title, street::kTitleSize));
  // The order of these eight values is a contract with RowToMapInfo, which reads them back by
  // position.
  row.values = {info.mileageScale, static_cast<double>(info.boundary1),
                static_cast<double>(info.boundary2), info.travelCost, info.mileage,
                info.speedHighway, info.speedSurface, info.speedOther};
  return row;
}

// Checks the title and all the numbers before it touches `info`, so a refused row leaves the
// caller's values as they were.
bool RowToMapInfo(const MapInfoRow& row, const CodePage& codePage, street::MapInfo& info,
                  std::string& error) {
  std::string title;
  std::string refusal;
  if (!ToCodePage(row.title, "map_info: title", street::kTitleMaxLength, codePage, title,
                  refusal)) {
    error = refusal;
    return false;
  }
  for (const MapInfoFieldSpec& field : kMapInfoFields) {
    if (field.kind == MapInfoKind::text) continue;
    double value = row.values[field.value];
    bool isBoundary = field.kind == MapInfoKind::integer;
    // The range is tested before the cast, since converting a double that the integer type cannot
    // hold is undefined. For a boundary, 12.5 is refused because it comes back from the cast as
    // 12.
    if (!std::isfinite(value) ||
        (isBoundary && (value < -32768 || value > 32767 ||
                        static_cast<double>(static_cast<int32_t>(value)) != value))) {
      error = std::string("map_info: ") + field.name + " " + FormatNumber(value) +
              (isBoundary ? " is not a whole number of 16 bits" : " is not a number");
      return false;
    }
  }
  // Zeroes the whole record first, so the title is followed by zero bytes.
  info = street::MapInfo{};
  std::memcpy(info.title, title.data(), title.size());
  info.mileageScale = row.values[0];
  info.boundary1 = static_cast<int16_t>(row.values[1]);
  info.boundary2 = static_cast<int16_t>(row.values[2]);
  info.travelCost = row.values[3];
  info.mileage = row.values[4];
  info.speedHighway = row.values[5];
  info.speedSurface = row.values[6];
  info.speedOther = row.values[7];
  return true;
}

// Centres the layer on map coordinate 0 and scales it by its longer side. Points that are not
// finite are passed over here; MapFeature refuses them later as coordinates outside the range.
GeoTransform FitTransform(std::span<const SourceFeature> features) {
  Box box;
  for (const SourceFeature& feature : features) {
    for (const auto& line : feature.lines) {
      for (const Point& point : line) {
        if (std::isfinite(point.x) && std::isfinite(point.y)) box.Add(point);
      }
    }
  }
  if (box.empty) return GeoTransform{};
  double extent = std::max(box.Width(), box.Height());
  // A layer 655340 wide and 100000 high gets the scale 655340 / 65534 = 10: x runs from -32767 to
  // 32767, and y from -5000 to 5000. One scale serves both axes, so shapes are not stretched. A
  // layer of a single point, or one whose extent overflows, takes 1.
  double scale = extent > 0 && std::isfinite(extent) ? extent / (2.0 * kFitHalfRange) : 1.0;
  const Point centre = box.Centre();
  return GeoTransform{centre.x, centre.y, scale};
}

// Builds the map's tables from the features and reports how it went. The map is changed even when
// the import is refused, so its content counts only when the outcome is ok.
ImportOutcome FeaturesToMap(std::span<const SourceFeature> features, const ImportRules& rules,
                            const CodePage& codePage, StreetMap& map) {
  ImportOutcome outcome;
  // Empty tables; those the map has keep their storage.
  if (map.segments) {
    std::memset(map.segments.get(), 0, sizeof *map.segments);
  } else {
    map.segments = std::make_unique<street::SegmentTable>();
  }
  if (map.names) {
    std::memset(map.names.get(), 0, sizeof *map.names);
  } else {
    map.names = std::make_unique<street::NameTable>();
  }
  // Must follow the clearing: a zeroed table has 0 here, which would mean one entry. A return
  // before the features are mapped thus leaves an empty map.
  map.segments->lastSegment = -1;
  map.names->lastName = -1;
  map.addresses.clear();
  map.lineNumbers.clear();

  GeoTransform transform;
  if (rules.placement == Placement::fit) {
    transform = FitTransform(features);
    outcome.fitted = transform;
  } else if (rules.placement == Placement::geoTransform) {
    transform = rules.transform;
  }
  std::string unfit;
  // Refused before any feature is mapped, because MapFeature divides by the scale. With
  // Placement::asIs the default transform is used without this check.
  if (rules.placement != Placement::asIs && !CheckGeoTransform(transform, unfit)) {
    outcome.refusal = rules.placement == Placement::fit
                          ? "--fit: the transform that fits the layer, " + FormatGeoTransform(transform) +
                                ", cannot be used: " + unfit
                          : "--geotransform " + FormatGeoTransform(transform) + ": " + unfit;
    return outcome;
  }

  outcome.featureCount = static_cast<int>(features.size());
  std::vector<MappedFeature> mapped(features.size());
  std::vector<MappedLine> lines;
  NameGroups names;
  for (std::size_t i = 0; i < features.size(); ++i) {
    MapFeature(features, static_cast<int>(i), rules, codePage, transform, names, mapped[i], lines,
               outcome);
  }
  // A single feature with a name index makes the whole layer keep its order; otherwise lines are
  // grouped by name and put in path order.
  const bool keepOrder = std::any_of(mapped.begin(), mapped.end(),
                                     [](const MappedFeature& feature) { return feature.hasIndex; });
  WriteSegments(features, mapped, lines, names, keepOrder, rules.withAddresses, map, outcome);
  // Judged by what the whole layer needs, not by what was written, so a map that was filled only
  // up to its capacity is never reported as ok.
  outcome.ok = outcome.faultyFeatures == 0 && outcome.segmentsNeeded <= street::kSegmentCapacity &&
               outcome.namesNeeded <= street::kNameCapacity;
  return outcome;
}

}  // namespace streetmap
