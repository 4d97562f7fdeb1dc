// Features of any shape, as a GIS layer might give them, built from the
// fuzzer's bytes: lines of any vertices (huge, fractional, not finite), any
// field values (UTF-8 or not, long, null), a placement. The mapping either
// refuses with the feature's id, or gives tables that keep every limit:
// counts within the capacities, name indexes from 0 rising by at most one,
// every entry ended by its zero byte, one address record per segment when
// asked. Exporting those tables and importing them again gives the same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/address_record.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "streetmap/gis/feature_mapping.h"

namespace {

using streetmap::FeatureRole;
using streetmap::FieldValue;
using streetmap::SourceFeature;

class Input : public FuzzBytes {
 public:
  using FuzzBytes::FuzzBytes;
  double Coordinate() {
    // Past the end every byte is 0: the bits of +0.0 (the same, sooner).
    if (Empty()) return 0.0;
    switch (Byte() % 8) {
      case 0:
        return AnyReal();
      case 1:
        return static_cast<int16_t>(Byte() << 8 | Byte()) + Byte() / 256.0;
      default:
        return static_cast<int16_t>(Byte() << 8 | Byte());
    }
  }
  void Text(std::string& text) {
    std::size_t length = Byte() % 40;
    text.clear();
    for (std::size_t i = 0; i < length && !Empty(); ++i) {
      uint8_t byte = Byte();
      // Mostly printable ASCII and two-byte UTF-8, sometimes any byte.
      if (byte < 0xF0) {
        text += static_cast<char>(32 + byte % 95);
      } else if (byte < 0xFC) {
        text += "\xC3";
        text += static_cast<char>(0x80 + Byte() % 64);
      } else {
        text += static_cast<char>(Byte());
      }
    }
  }
  void Value(FieldValue& value) {
    switch (Byte() % 5) {
      case 0:
        break;
      case 1:
        value.kind = FieldValue::Kind::integer;
        value.integer = Byte() % 2 ? Integer() : Byte() % 140;
        break;
      case 2:
        value.kind = FieldValue::Kind::real;
        value.real = Coordinate();
        break;
      default:
        value.kind = FieldValue::Kind::text;
        Text(value.text);
        break;
    }
  }
};

// Whether two address records encode to the same 20 bytes: the numbers,
// and each text up to its zero byte within its width (tested field by
// field: encoding every record twice took a tenth of the target's time).
bool SameAsEncoded(const street::AddressRecord& a, const street::AddressRecord& b) {
  return a.firstAddress == b.firstAddress && a.secondAddress == b.secondAddress &&
         std::strncmp(a.firstSuffix, b.firstSuffix, street::kSuffixSize) == 0 &&
         std::strncmp(a.secondSuffix, b.secondSuffix, street::kSuffixSize) == 0 &&
         std::strncmp(a.zipCode, b.zipCode, street::kZipCodeSize) == 0;
}

void CheckTables(const streetmap::StreetMap& map, bool withAddresses) {
  int segments = map.SegmentCount();
  int names = map.NameCount();
  FUZZ_CHECK(segments >= 0 && segments <= street::kSegmentCapacity);
  FUZZ_CHECK(names >= 0 && names <= street::kNameCapacity);
  FUZZ_CHECK((segments == 0) == (names == 0));
  int previous = -1;
  for (int i = 0; i < segments; ++i) {
    int index = map.segments->records[i].nameIndex;
    FUZZ_CHECK(index == previous || index == previous + 1);
    previous = index;
    FUZZ_CHECK((map.segments->records[i].classBits & ~0x0F7Fu) == 0);
    FUZZ_CHECK(street::ClassLetter(map.segments->records[i].classBits) <= 10);
  }
  FUZZ_CHECK(previous == names - 1);
  for (int i = 0; i < names; ++i) {
    FUZZ_CHECK(std::memchr(map.names->entries[i], 0, street::kNameEntrySize) != nullptr);
  }
  FUZZ_CHECK(map.addresses.size() == (withAddresses ? static_cast<std::size_t>(segments) : 0));
}

// Features in storage kept from one input to the next, as the layer of
// the round trip holds up to 4001 of them of ten values each: allocating
// them afresh for every input took most of the target's time. Reuse()
// gives the next one as an earlier input left it, for a caller that sets
// every member; Next() gives it emptied as a fresh SourceFeature is, but
// for its lines, which stay (each emptied) for the caller to set their
// number; Done() those given since Begin().
class FeatureList {
 public:
  void Begin() { count_ = 0; }
  SourceFeature& Reuse() {
    if (count_ == kept_.size()) kept_.emplace_back();
    return kept_[count_++];
  }
  SourceFeature& Next() {
    SourceFeature& feature = Reuse();
    feature.id = 0;
    feature.hasLineGeometry = true;
    feature.geometryName.clear();
    feature.sourceId.clear();
    for (std::vector<streetmap::Point>& line : feature.lines) line.clear();
    for (FieldValue& value : feature.values) {
      if (value.kind == FieldValue::Kind::null && value.text.empty()) continue;
      value.kind = FieldValue::Kind::null;
      value.integer = 0;
      value.real = 0.0;
      value.text.clear();
    }
    return feature;
  }
  std::size_t Size() const { return count_; }
  std::span<const SourceFeature> Done() const { return {kept_.data(), count_}; }

 private:
  std::vector<SourceFeature> kept_;
  std::size_t count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static std::unique_ptr<streetmap::CodePage> codePage = [] {
    std::string error;
    return streetmap::CodePage::Open("CP437", error);
  }();
  FUZZ_CHECK(codePage != nullptr);

  Input in(data, size);
  streetmap::ImportRules rules;
  uint8_t how = in.Byte();
  rules.placement = static_cast<streetmap::Placement>(how % 3);
  rules.withAddresses = (how & 4) != 0;
  rules.forStreetText = (how & 8) != 0;
  if (rules.placement == streetmap::Placement::geoTransform) {
    rules.transform = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
    if (!std::isfinite(rules.transform.scale) || rules.transform.scale == 0) {
      rules.transform.scale = 1;
    }
  }
  static FeatureList features;
  features.Begin();
  while (!in.Empty()) {
    SourceFeature& feature = features.Next();
    feature.id = in.Byte() % 2 ? in.Integer() : static_cast<int64_t>(features.Size() - 1);
    uint8_t shape = in.Byte();
    if (shape % 16 == 0) {
      feature.hasLineGeometry = false;
      feature.geometryName = "Polygon";
    }
    // Mostly short lines; sometimes a long one (its vertices past the end
    // of the input at 0, 0), so the capacity of segments is met. A line
    // that begins past the end has none: only what the input describes is
    // built, not a long line for every input that ends inside a feature.
    int lines = 1 + shape / 64;
    feature.lines.resize(lines);
    for (std::vector<streetmap::Point>& line : feature.lines) {
      if (in.Empty()) continue;
      int vertices = in.Byte() % 8 == 0 ? 600 + in.Byte() * 8 : in.Byte() % 6;
      for (int v = 0; v < vertices; ++v) line.push_back({in.Coordinate(), in.Coordinate()});
    }
    uint8_t present = in.Byte();
    for (int role = 0; role < streetmap::kFeatureRoleCount; ++role) {
      if (present & (1u << (role % 8))) in.Value(feature.values[role]);
    }
  }

  static streetmap::StreetMap map;
  streetmap::ImportOutcome outcome = streetmap::FeaturesToMap(features.Done(), rules, *codePage, map);
  if (!outcome.ok) {
    // A feature's fault, or a placement that the transform check refuses.
    std::string reason;
    const streetmap::GeoTransform& used =
        rules.placement == streetmap::Placement::fit ? outcome.fitted : rules.transform;
    FUZZ_CHECK(outcome.refusal.rfind("feature ", 0) == 0 ||
               (outcome.refusal.rfind("--", 0) == 0 && rules.placement != streetmap::Placement::asIs &&
                !streetmap::CheckGeoTransform(used, reason)));
    return 0;
  }
  FUZZ_CHECK(outcome.refusal.empty());
  CheckTables(map, rules.withAddresses);

  // Export and import again: the same tables.
  static std::vector<streetmap::FeatureRecord> records;
  streetmap::MapToFeatures(map, *codePage, streetmap::GeoTransform{}, records);
  static FeatureList layer;
  layer.Begin();
  for (const streetmap::FeatureRecord& record : records) {
    SourceFeature& feature = layer.Reuse();  // every member set here
    feature.id = record.segment;
    feature.hasLineGeometry = true;
    feature.geometryName.clear();
    feature.sourceId.clear();
    feature.lines.resize(1);
    feature.lines[0].assign({record.from, record.to});
    auto value = [&](FeatureRole role, FieldValue::Kind kind, int64_t integer) -> FieldValue& {
      FieldValue& v = feature.values[static_cast<int>(role)];
      v.kind = kind;
      v.integer = integer;
      v.real = 0.0;
      if (kind != FieldValue::Kind::text) v.text.clear();
      return v;
    };
    auto text = [&](FeatureRole role, const std::string& t) {
      value(role, FieldValue::Kind::text, 0).text = t;
    };
    auto integer = [&](FeatureRole role, int64_t i) { value(role, FieldValue::Kind::integer, i); };
    auto none = [&](FeatureRole role) { value(role, FieldValue::Kind::null, 0); };
    text(FeatureRole::name, record.name);
    integer(FeatureRole::nameIndex, record.nameIndex);
    integer(FeatureRole::classNumber, record.classNumber);
    text(FeatureRole::classLetter, record.classLetter);
    none(FeatureRole::classWord);
    if (record.hasAddress) {
      integer(FeatureRole::firstAddress, record.firstAddress);
      text(FeatureRole::firstSuffix, record.firstSuffix);
      integer(FeatureRole::secondAddress, record.secondAddress);
      text(FeatureRole::secondSuffix, record.secondSuffix);
      text(FeatureRole::zipCode, record.zipCode);
    } else {
      for (FeatureRole role : {FeatureRole::firstAddress, FeatureRole::firstSuffix, FeatureRole::secondAddress,
                               FeatureRole::secondSuffix, FeatureRole::zipCode}) {
        none(role);
      }
    }
  }
  streetmap::ImportRules again;
  again.withAddresses = rules.withAddresses;
  static streetmap::StreetMap back;
  streetmap::ImportOutcome second = streetmap::FeaturesToMap(layer.Done(), again, *codePage, back);
  FUZZ_CHECK(second.ok);
  FUZZ_CHECK(back.SegmentCount() == map.SegmentCount());
  FUZZ_CHECK(back.NameCount() == map.NameCount());
  FUZZ_CHECK(std::memcmp(back.segments->records, map.segments->records,
                         sizeof(street::StreetSegment) * map.SegmentCount()) == 0);
  FUZZ_CHECK(std::memcmp(back.names->entries, map.names->entries,
                         street::kNameEntrySize * map.NameCount()) == 0);
  for (std::size_t i = 0; i < map.addresses.size(); ++i) {
    FUZZ_CHECK(SameAsEncoded(map.addresses[i], back.addresses[i]));
  }
  return 0;
}
