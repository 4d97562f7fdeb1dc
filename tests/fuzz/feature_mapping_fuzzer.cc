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
#include <string>
#include <vector>

#include "common/address_record.h"
#include "fuzz/fuzz_check.h"
#include "streetmap/gis/feature_mapping.h"

namespace {

using streetmap::FeatureRole;
using streetmap::FieldValue;
using streetmap::SourceFeature;

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return offset_ >= size_; }
  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  int64_t Integer() {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | Byte();
    return static_cast<int64_t>(value);
  }
  double Coordinate() {
    switch (Byte() % 8) {
      case 0: {
        double value;
        uint64_t bits = static_cast<uint64_t>(Integer());
        std::memcpy(&value, &bits, sizeof value);
        return value;  // anything, NaN and infinities included
      }
      case 1:
        return static_cast<int16_t>(Byte() << 8 | Byte()) + Byte() / 256.0;
      default:
        return static_cast<int16_t>(Byte() << 8 | Byte());
    }
  }
  std::string Text() {
    std::size_t length = Byte() % 40;
    std::string text;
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
    return text;
  }
  FieldValue Value() {
    FieldValue value;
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
        value.text = Text();
        break;
    }
    return value;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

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
  std::vector<SourceFeature> features;
  while (!in.Empty()) {
    SourceFeature feature;
    feature.id = in.Byte() % 2 ? in.Integer() : static_cast<int64_t>(features.size());
    uint8_t shape = in.Byte();
    if (shape % 16 == 0) {
      feature.hasLineGeometry = false;
      feature.geometryName = "Polygon";
    }
    // Mostly short lines; sometimes a long one, so the capacities are met.
    int lines = 1 + shape / 64;
    for (int l = 0; l < lines; ++l) {
      std::vector<streetmap::Point> line;
      int vertices = in.Byte() % 8 == 0 ? 600 + in.Byte() * 8 : in.Byte() % 6;
      for (int v = 0; v < vertices; ++v) line.push_back({in.Coordinate(), in.Coordinate()});
      feature.lines.push_back(std::move(line));
    }
    uint8_t present = in.Byte();
    for (int role = 0; role < streetmap::kFeatureRoleCount; ++role) {
      if (present & (1u << (role % 8))) feature.values[role] = in.Value();
    }
    features.push_back(std::move(feature));
  }

  streetmap::StreetMap map;
  streetmap::ImportOutcome outcome = streetmap::FeaturesToMap(features, rules, *codePage, map);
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
  std::vector<streetmap::FeatureRecord> records =
      streetmap::MapToFeatures(map, *codePage, streetmap::GeoTransform{});
  std::vector<SourceFeature> layer;
  for (const streetmap::FeatureRecord& record : records) {
    SourceFeature feature;
    feature.id = record.segment;
    feature.lines = {{record.from, record.to}};
    auto set = [&](FeatureRole role, FieldValue value) {
      feature.values[static_cast<int>(role)] = std::move(value);
    };
    auto text = [](const std::string& t) {
      FieldValue v;
      v.kind = FieldValue::Kind::text;
      v.text = t;
      return v;
    };
    auto integer = [](int64_t i) {
      FieldValue v;
      v.kind = FieldValue::Kind::integer;
      v.integer = i;
      return v;
    };
    set(FeatureRole::name, text(record.name));
    set(FeatureRole::nameIndex, integer(record.nameIndex));
    set(FeatureRole::classNumber, integer(record.classNumber));
    set(FeatureRole::classLetter, text(record.classLetter));
    if (record.hasAddress) {
      set(FeatureRole::firstAddress, integer(record.firstAddress));
      set(FeatureRole::firstSuffix, text(record.firstSuffix));
      set(FeatureRole::secondAddress, integer(record.secondAddress));
      set(FeatureRole::secondSuffix, text(record.secondSuffix));
      set(FeatureRole::zipCode, text(record.zipCode));
    }
    layer.push_back(std::move(feature));
  }
  streetmap::ImportRules again;
  again.withAddresses = rules.withAddresses;
  streetmap::StreetMap back;
  streetmap::ImportOutcome second = streetmap::FeaturesToMap(layer, again, *codePage, back);
  FUZZ_CHECK(second.ok);
  FUZZ_CHECK(back.SegmentCount() == map.SegmentCount());
  FUZZ_CHECK(back.NameCount() == map.NameCount());
  FUZZ_CHECK(std::memcmp(back.segments->records, map.segments->records,
                         sizeof(street::StreetSegment) * map.SegmentCount()) == 0);
  FUZZ_CHECK(std::memcmp(back.names->entries, map.names->entries,
                         street::kNameEntrySize * map.NameCount()) == 0);
  for (std::size_t i = 0; i < map.addresses.size(); ++i) {
    uint8_t expected[street::kAddressRecordSize];
    uint8_t got[street::kAddressRecordSize];
    street::EncodeAddressRecord(map.addresses[i], expected);
    street::EncodeAddressRecord(back.addresses[i], got);
    FUZZ_CHECK(std::memcmp(expected, got, sizeof got) == 0);
  }
  return 0;
}
