/*
 * Carries street maps into GIS feature records and back in memory, and checks what happens to
 * coordinates, names, classes and addresses on the way. Small builders make a map or a layer of
 * source features; MapToFeatures and FeaturesToMap convert between them, and AsLayer joins the two
 * so that a round trip can be compared with the tables it began with. An ImportRules value steers
 * the import, and its result is read from the filled map and from the ImportOutcome. Further tests
 * hold the transform parser and its check to worked numbers, and take the map info through its row
 * form. Tests share no state.
 */
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/field_values.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace streetmap {
namespace {

// The caller owns the code page and hands it by reference to the conversions, so it must be kept
// for as long as they run. The reason that Open gives for a failure ends up in the test's message.
std::unique_ptr<CodePage> Cp437() {
  std::string error;
  auto codePage = CodePage::Open("CP437", error);
  EXPECT_TRUE(codePage) << error;
  return codePage;
}

// The points go in as x1, y1, x2, y2 in coord1 to coord4. The letter is a code, not a character: 0
// is none, 1 is a, 2 is b, so 12 and 2 together stand for class 12b. Coordinates and name index
// are narrowed to 16 bits without a check, so callers keep them in range.
street::StreetSegment Segment(int x1, int y1, int x2, int y2, int nameIndex, int number,
                              int letter) {
  // Zeroed first, so that a member not set below has a fixed value: the round trips compare whole
  // records with memcmp.
  street::StreetSegment segment{};
  segment.coord1 = static_cast<int16_t>(x1);
  segment.coord2 = static_cast<int16_t>(y1);
  segment.coord3 = static_cast<int16_t>(x2);
  segment.coord4 = static_cast<int16_t>(y2);
  segment.nameIndex = static_cast<int16_t>(nameIndex);
  segment.classBits = street::StoreClass(0, number, letter);
  return segment;
}

// Two segments that meet at (180, 340), both of class 12b and both pointing at name entry 0. Only
// the first has a filled address record, which lets one map show a filled and a blank record side
// by side.
StreetMap TwoSegmentMap() {
  StreetMap map = EmptyStreetMap();
  map.segments->records[0] = Segment(120, 340, 180, 340, 0, 12, 2);
  map.segments->records[1] = Segment(180, 340, 180, -400, 0, 12, 2);
  // The index of the last segment, not their count: 1 means two segments, and an empty map has -1.
  // lastName follows the same rule, so 0 below means one name.
  map.segments->lastSegment = 1;
  std::strcpy(map.names->entries[0], "MAIN ST \x81");  // the last byte is u-umlaut
  map.names->lastName = 0;
  street::AddressRecord record = street::BlankAddressRecord();
  record.firstAddress = 100;
  std::strcpy(record.firstSuffix, "N");
  record.secondAddress = 198;
  std::strcpy(record.secondSuffix, "S");
  std::strcpy(record.zipCode, "54021");
  // Address records run parallel to the segments, record i belonging to segment i. A map without
  // addresses has an empty vector instead.
  map.addresses = {record, street::BlankAddressRecord()};
  return map;
}

// The points become one part of the feature, so an empty list gives a feature with one part that
// has no vertices, not a feature without parts. Fields other than the name keep their default, and
// tests set them through Role.
SourceFeature Line(int64_t id, std::vector<Point> points, std::string name = "ELM ST") {
  SourceFeature feature;
  feature.id = id;
  feature.lines = {std::move(points)};
  feature.values[static_cast<int>(FeatureRole::name)] = Text(std::move(name));
  return feature;
}

// Hands out a reference into the feature, so an assignment to the result sets the field itself.
FieldValue& Role(SourceFeature& feature, FeatureRole role) {
  return feature.values[static_cast<int>(role)];
}

// The features as a layer in the export's schema gives them back.
std::vector<SourceFeature> AsLayer(const std::vector<FeatureRecord>& records) {
  std::vector<SourceFeature> features;
  for (const FeatureRecord& record : records) {
    // Feature ids count from 1 while segments count from 0, so segment 0 comes back as feature 1.
    SourceFeature feature = Line(record.segment + 1, {record.from, record.to}, record.name);
    // The presence of this field is what makes the import keep the order and the name entries of
    // the layer. Without it the features would be grouped by name, and a map that repeats a name
    // in two entries would not come back the same.
    Role(feature, FeatureRole::nameIndex) = Integer(record.nameIndex);
    Role(feature, FeatureRole::classNumber) = Integer(record.classNumber);
    Role(feature, FeatureRole::classLetter) = Text(record.classLetter);
    // Without an address the five fields are left unset, rather than set to zero or empty text.
    if (record.hasAddress) {
      Role(feature, FeatureRole::firstAddress) = Integer(record.firstAddress);
      Role(feature, FeatureRole::firstSuffix) = Text(record.firstSuffix);
      Role(feature, FeatureRole::secondAddress) = Integer(record.secondAddress);
      Role(feature, FeatureRole::secondSuffix) = Text(record.secondSuffix);
      Role(feature, FeatureRole::zipCode) = Text(record.zipCode);
    }
    features.push_back(std::move(feature));
  }
  return features;
}

// The two origins differ in size and sign and the scale is not 1, so swapped axes or a forgotten
// factor would show in the numbers.
TEST(FeatureMapping, SegmentsBecomeFeaturesWithTheirFields) {
  auto codePage = Cp437();
  StreetMap map = TwoSegmentMap();
  std::vector<FeatureRecord> features = MapToFeatures(map, *codePage, GeoTransform{1000, -50, 2});
  ASSERT_EQ(features.size(), 2u);
  const FeatureRecord& first = features[0];
  EXPECT_EQ(first.segment, 0);
  // x = X0 + SCALE * coordX: 1000 + 2 * 120, -50 + 2 * 340 ...
  EXPECT_DOUBLE_EQ(first.from.x, 1240);
  EXPECT_DOUBLE_EQ(first.from.y, 630);
  EXPECT_DOUBLE_EQ(first.to.x, 1360);
  EXPECT_DOUBLE_EQ(first.to.y, 630);
  EXPECT_EQ(first.name, "MAIN ST \xC3\xBC");
  EXPECT_EQ(first.nameIndex, 0);
  EXPECT_EQ(first.classNumber, 12);
  EXPECT_EQ(first.classLetter, "b");
  ASSERT_TRUE(first.hasAddress);
  EXPECT_EQ(first.firstAddress, 100);
  EXPECT_EQ(first.firstSuffix, "N");
  EXPECT_EQ(first.secondAddress, 198);
  EXPECT_EQ(first.secondSuffix, "S");
  EXPECT_EQ(first.zipCode, "54021");
  EXPECT_EQ(features[1].segment, 1);
  // -50 + 2 * -400 = -850: a negative map coordinate goes through the same formula.
  EXPECT_DOUBLE_EQ(features[1].to.y, -850);
  // This segment has the blank address record, whose suffix comes out as a dot and not as empty
  // text.
  EXPECT_EQ(features[1].firstSuffix, ".");
}

TEST(FeatureMapping, LetterCodesBeyondJAndMapsWithoutAddressesGiveEmptyFields) {
  auto codePage = Cp437();
  StreetMap map = TwoSegmentMap();
  // The low byte gives class number 5 and the high byte, 0x0C, the letter code 12. Codes 1 to 10
  // stand for a to j, so 12 has no letter to show and the field stays empty, while the number is
  // still exported.
  map.segments->records[0].classBits = 0x0C05;  // letter code 12
  // With no records at all, hasAddress is false for the feature; a blank record would still count
  // as an address.
  map.addresses.clear();
  std::vector<FeatureRecord> features = MapToFeatures(map, *codePage, GeoTransform{});
  EXPECT_EQ(features[0].classNumber, 5);
  EXPECT_EQ(features[0].classLetter, "");
  EXPECT_FALSE(features[0].hasAddress);
}

TEST(FeatureMapping, ExportSchemaComesBackAsTheSameTables) {
  auto codePage = Cp437();
  StreetMap map = TwoSegmentMap();
  // With so small a scale the way back depends on rounding: coordinate 120 is exported as -71.5 +
  // 120 * 1e-5 = -71.4988, and dividing again may give a number just beside 120. Cutting the
  // fraction there could lose one unit, while rounding to the nearest gives 120 again.
  GeoTransform transform{-71.5, 42.25, 1e-5};
  std::vector<SourceFeature> layer = AsLayer(MapToFeatures(map, *codePage, transform));
  StreetMap back;
  ImportRules rules;
  rules.placement = Placement::geoTransform;
  // The import must be given the transform that the export used, since it undoes that one.
  rules.transform = transform;
  // Off by default; without it the address fields of the layer are passed over and back.addresses
  // would stay empty.
  rules.withAddresses = true;
  ImportOutcome outcome = FeaturesToMap(layer, rules, *codePage, back);
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  ASSERT_EQ(back.SegmentCount(), 2);
  ASSERT_EQ(back.NameCount(), 1);
  EXPECT_EQ(std::memcmp(back.segments->records, map.segments->records,
                        2 * sizeof(street::StreetSegment)),
            0);
  // The whole entry is compared, so the bytes behind the name's terminating zero must agree too.
  EXPECT_EQ(std::memcmp(back.names->entries[0], map.names->entries[0], street::kNameEntrySize), 0);
  ASSERT_EQ(back.addresses.size(), 2u);
  // Address records are compared in their encoded form, so that padding in the struct cannot make
  // equal records differ.
  uint8_t expected[street::kAddressRecordSize];
  uint8_t got[street::kAddressRecordSize];
  for (int i = 0; i < 2; ++i) {
    street::EncodeAddressRecord(map.addresses[i], expected);
    street::EncodeAddressRecord(back.addresses[i], got);
    EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0) << "record " << i;
  }
}

// The segments of the map in text order x1 y1 x2 y2 and name index.
std::vector<std::array<int, 5>> SegmentsOf(const StreetMap& map) {
  // Class bits are left out: the tests of order look at the points and the name index alone.
  std::vector<std::array<int, 5>> out;
  for (int i = 0; i < map.SegmentCount(); ++i) {
    const street::StreetSegment& s = map.segments->records[i];
    out.push_back({s.coord1, s.coord2, s.coord3, s.coord4, s.nameIndex});
  }
  return out;
}

// Each entry is read up to its terminating zero and stays in CP437 bytes, so the expected names
// below are spelled with escapes such as \x8F, not in UTF-8.
std::vector<std::string> NamesOf(const StreetMap& map) {
  std::vector<std::string> out;
  for (int i = 0; i < map.NameCount(); ++i) out.push_back(map.names->entries[i]);
  return out;
}

TEST(FeatureMapping, EachNameIsOneEntryInOrderOfFirstAppearance) {
  auto codePage = Cp437();
  // These features have no name_index, so they are grouped by name: feature 9 comes third in the
  // layer, but its segment is written right after the two of feature 7, under entry 0. A line of n
  // vertices gives n - 1 segments.
  std::vector<SourceFeature> layer = {
      Line(7, {{0, 0}, {10, 0}, {20, 0}}, "Storgatan"),  // two segments
      Line(8, {{30, 0}, {30, 10}}, "Åsvägen"),
      Line(9, {{20, 0}, {30, 0}}, "Storgatan"),  // the same street goes on
      Line(10, {{-5, 5}, {-5, 9}}, "Rue Émile"),
  };
  // Parts are not joined to each other: no segment runs from (30, 10), the end of the first part,
  // to (50, 50).
  layer[1].lines.push_back({{50, 50}, {60, 60}});  // a second part of a multi line
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer, ImportRules{}, *codePage, map);
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  // Å is 143, ä 132 and É 144 in CP437.
  EXPECT_EQ(NamesOf(map), (std::vector<std::string>{"Storgatan", "\x8Fsv\x84gen", "Rue \x90mile"}));
  const std::vector<std::array<int, 5>> expected = {
      {0, 0, 10, 0, 0}, {10, 0, 20, 0, 0}, {20, 0, 30, 0, 0},
      {30, 0, 30, 10, 1}, {50, 50, 60, 60, 1}, {-5, 5, -5, 9, 2}};
  EXPECT_EQ(SegmentsOf(map), expected);
  EXPECT_TRUE(map.addresses.empty());
}

// Within a name a line follows the one that ends where it starts; chains
// start where no line of the name ends, then the rest in feature order.
TEST(FeatureMapping, TheLinesOfANameAreWrittenInPathOrder) {
  auto codePage = Cp437();
  std::vector<SourceFeature> layer = {
      Line(1, {{20, 0}, {30, 0}}, "Kungsgatan"),           // the middle piece
      Line(2, {{30, 0}, {40, 0}, {40, 10}}, "Kungsgatan"),  // the last
      Line(3, {{100, 100}, {110, 100}}, "Kungsgatan"),     // apart: a chain of its own, first met
      Line(4, {{0, 0}, {20, 0}}, "Kungsgatan"),            // starts the chain 4 1 2: no line of
                                                           // the name ends at (0, 0)
      Line(5, {{40, 10}, {0, 0}}, "Ringvägen"),            // another name ending at (0, 0)
      // A ring: every start is an end, so it is taken in feature order.
      Line(6, {{7, 7}, {8, 8}}, "Ring"),
      Line(7, {{9, 9}, {7, 7}}, "Ring"),
      Line(8, {{8, 8}, {9, 9}}, "Ring"),
  };
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer, ImportRules{}, *codePage, map);
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  const std::vector<std::array<int, 5>> expected = {
      {100, 100, 110, 100, 0}, {0, 0, 20, 0, 0},  {20, 0, 30, 0, 0}, {30, 0, 40, 0, 0},
      {40, 0, 40, 10, 0},      {40, 10, 0, 0, 1}, {7, 7, 8, 8, 2},   {8, 8, 9, 9, 2},
      {9, 9, 7, 7, 2}};
  EXPECT_EQ(SegmentsOf(map), expected);
}

TEST(FeatureMapping, UnnamedWaysShareOneEntry) {
  auto codePage = Cp437();
  std::vector<SourceFeature> layer = {Line(1, {{0, 0}, {1, 0}}, ""), Line(2, {{5, 5}, {6, 5}}, "Ågatan"),
                                      Line(3, {{9, 9}, {9, 8}}, "")};
  SourceFeature nullName = Line(4, {{3, 3}, {4, 4}});
  Role(nullName, FeatureRole::name) = FieldValue{};
  layer.push_back(nullName);
  StreetMap map;
  ASSERT_TRUE(FeaturesToMap(layer, ImportRules{}, *codePage, map).ok);
  EXPECT_EQ(NamesOf(map), (std::vector<std::string>{"", "\x8Fgatan"}));
  const std::vector<std::array<int, 5>> expected = {
      {0, 0, 1, 0, 0}, {9, 9, 9, 8, 0}, {3, 3, 4, 4, 0}, {5, 5, 6, 5, 1}};
  EXPECT_EQ(SegmentsOf(map), expected);
}

// A layer with name_index values, as export writes it, keeps its order and
// its entries: a name met again is a new entry.
TEST(FeatureMapping, TheExportSchemaKeepsItsOrder) {
  auto codePage = Cp437();
  std::vector<SourceFeature> layer = {
      Line(1, {{0, 0}, {10, 0}}, "ELM ST"), Line(2, {{30, 0}, {30, 10}}, "OAK AVE"),
      Line(3, {{20, 0}, {30, 0}}, "ELM ST"), Line(4, {{10, 0}, {20, 0}}, "ELM ST")};
  const int indexes[4] = {0, 1, 2, 2};
  for (int i = 0; i < 4; ++i) Role(layer[i], FeatureRole::nameIndex) = Integer(indexes[i]);
  StreetMap map;
  ASSERT_TRUE(FeaturesToMap(layer, ImportRules{}, *codePage, map).ok);
  EXPECT_EQ(NamesOf(map), (std::vector<std::string>{"ELM ST", "OAK AVE", "ELM ST"}));
  const std::vector<std::array<int, 5>> expected = {
      {0, 0, 10, 0, 0}, {30, 0, 30, 10, 1}, {20, 0, 30, 0, 2}, {10, 0, 20, 0, 2}};
  EXPECT_EQ(SegmentsOf(map), expected);
}

// Both lines bear the default name of Line, so the step of the index from 0 to 1 is all that tells
// the two entries apart.
TEST(FeatureMapping, ANewNameIndexStartsANewEntryForTheSameName) {
  auto codePage = Cp437();
  std::vector<SourceFeature> layer = {Line(1, {{0, 0}, {1, 1}}), Line(2, {{1, 1}, {2, 2}})};
  Role(layer[0], FeatureRole::nameIndex) = Integer(0);
  Role(layer[1], FeatureRole::nameIndex) = Integer(1);
  StreetMap map;
  ASSERT_TRUE(FeaturesToMap(layer, ImportRules{}, *codePage, map).ok);
  EXPECT_EQ(map.NameCount(), 2);
  EXPECT_EQ(map.segments->records[1].nameIndex, 1);
}

TEST(FeatureMapping, ForeignClassWordsAndNumbers) {
  auto codePage = Cp437();
  struct Case {
    FieldValue value;
    int number;
    int letter;
  };
  // A foreign layer has number and letter in one field, unlike the two fields of the export. A
  // bare number, as text, integer or whole real, gives letter code 0, and an empty or unset field
  // gives class 0 with no letter.
  const Case cases[] = {
      {Text("12b"), 12, 2},   {Text("7"), 7, 0},     {Integer(127), 127, 0},
      {Real(3.0), 3, 0},      {Text(""), 0, 0},      {FieldValue{}, 0, 0},
  };
  for (const Case& c : cases) {
    SourceFeature feature = Line(1, {{0, 0}, {1, 0}});
    Role(feature, FeatureRole::classWord) = c.value;
    StreetMap map;
    ImportOutcome outcome = FeaturesToMap({feature}, ImportRules{}, *codePage, map);
    ASSERT_TRUE(outcome.ok) << outcome.refusal;
    EXPECT_EQ(street::ClassNumber(map.segments->records[0].classBits), c.number) << c.value.text;
    EXPECT_EQ(street::ClassLetter(map.segments->records[0].classBits), c.letter) << c.value.text;
  }
}

TEST(FeatureMapping, FitScalesUniformlyIntoTheRangeAndCentres) {
  auto codePage = Cp437();
  // Box 10..30 by 0..60: the larger side, 60, spans -32767..32767, so
  // SCALE = 60 / 65534 and the centre (20, 30) goes to (0, 0).
  std::vector<SourceFeature> layer = {Line(1, {{10, 0}, {30, 60}}), Line(2, {{20, 30}, {15, 45}})};
  ImportRules rules;
  rules.placement = Placement::fit;
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer, rules, *codePage, map);
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  // The fitted transform leads from map coordinates to those of the layer, so its origin is the
  // centre of the box: (10 + 30) / 2 = 20 and (0 + 60) / 2 = 30.
  EXPECT_DOUBLE_EQ(outcome.fitted.x0, 20);
  EXPECT_DOUBLE_EQ(outcome.fitted.y0, 30);
  EXPECT_DOUBLE_EQ(outcome.fitted.scale, 60.0 / 65534);
  const street::StreetSegment& first = map.segments->records[0];
  // One scale serves both axes. The box is 20 wide and 60 high, so x reaches only a third of the
  // way to the edges while y fills the range; separate scales would distort the map.
  EXPECT_EQ(first.coord1, -10922);  // -10 * 65534 / 60 = -10922.33
  EXPECT_EQ(first.coord2, -32767);
  EXPECT_EQ(first.coord3, 10922);
  EXPECT_EQ(first.coord4, 32767);
  const street::StreetSegment& second = map.segments->records[1];
  EXPECT_EQ(second.coord1, 0);
  EXPECT_EQ(second.coord2, 0);
  EXPECT_EQ(second.coord3, -5461);  // -5 * 65534 / 60 = -5461.17
  EXPECT_EQ(second.coord4, 16384);  // 15 * 65534 / 60 = 16383.5, away from zero
}

TEST(FeatureMapping, GeoTransformIsAppliedInversely) {
  auto codePage = Cp437();
  ImportRules rules;
  rules.placement = Placement::geoTransform;
  // The import computes (x - X0) / SCALE and rounds to the nearest whole number: (500010 - 500000)
  // / 0.5 = 20 and (3999990 - 4000000) / 0.5 = -20.
  rules.transform = GeoTransform{500000, 4000000, 0.5};
  StreetMap map;
  ASSERT_TRUE(
      FeaturesToMap({Line(1, {{500010, 3999990}, {499000.4, 4000000}})}, rules, *codePage, map).ok);
  const street::StreetSegment& segment = map.segments->records[0];
  EXPECT_EQ(segment.coord1, 20);
  EXPECT_EQ(segment.coord2, -20);
  EXPECT_EQ(segment.coord3, -1999);  // -999.6 / 0.5 = -1999.2
  EXPECT_EQ(segment.coord4, 0);
}

TEST(FeatureMapping, RefusalsNameTheFeatureAndTheValue) {
  auto codePage = Cp437();
  std::string name29(29, 'A');
  std::string umlauts29;
  for (int i = 0; i < 29; ++i) umlauts29 += "\xC3\xBC";  // one byte each in CP437
  struct Case {
    const char* what;
    SourceFeature feature;
    std::string refusal;  // empty: accepted
  };
  // Each case is imported as a layer of its own and has its own feature id, so the number in a
  // message shows that it was taken from the feature and not from its place in the layer.
  std::vector<Case> cases;
  cases.push_back({"x too large", Line(4, {{0, 0}, {40000, 5}}),
                   "feature 4: x coordinate 40000 outside -32768..32767"});
  cases.push_back({"y rounds below", Line(5, {{0, -32768.6}, {1, 1}}),
                   "feature 5: y coordinate -32768.6 outside -32768..32767"});
  // The range is checked after rounding: 32767.4 becomes 32767 and -32768.4 becomes -32768, both
  // allowed, whereas -32768.6 in the case above becomes -32769 and is refused.
  cases.push_back({"edges of the range", Line(6, {{-32768, 32767}, {32767.4, -32768.4}}), ""});
  cases.push_back({"29 bytes", Line(7, {{0, 0}, {1, 1}}, name29), ""});
  // The limit is 29 bytes in the code page. One more refuses the feature; the name is not
  // shortened to fit.
  cases.push_back({"30 bytes", Line(8, {{0, 0}, {1, 1}}, name29 + "B"),
                   "feature 8: name \"" + name29 + "B\" is 30 bytes in CP437, longer than 29"});
  cases.push_back({"29 code page bytes in 58 of UTF-8", Line(9, {{0, 0}, {1, 1}}, umlauts29), ""});
  // The position counts bytes of the UTF-8 name from 0: R, U, E and the blank take 0 to 3, so the
  // euro sign starts at 4.
  cases.push_back({"lacking character", Line(10, {{0, 0}, {1, 1}}, "RUE \xE2\x82\xAC"),
                   "feature 10: name \"RUE \xE2\x82\xAC\" holds a character that CP437 lacks "
                   "(at byte 4)"});
  // A value of the layer is shown with its control bytes visible and cut
  // after 80 bytes with its length.
  const std::string escapes = "\x1B]0;owned\x07\x1B[2J";
  // The escapes are 14 bytes, and with 90 letters the name has 104. The first 80 bytes are shown,
  // which leaves room for 80 - 14 = 66 letters. The cut counts the bytes of the name itself, not
  // the longer visible forms such as ^[.
  cases.push_back({"terminal escapes", Line(15, {{0, 0}, {1, 1}}, escapes + std::string(90, 'A')),
                   "feature 15: name \"^[]0;owned^G^[[2J" + std::string(66, 'A') +
                       "... (104 bytes)\" is 104 bytes in CP437, longer than 29"});
  SourceFeature point = Line(11, {});
  point.hasLineGeometry = false;
  point.geometryName = "Point";
  cases.push_back({"point", point, "feature 11: a Point is not a line string"});
  SourceFeature classTooLarge = Line(12, {{0, 0}, {1, 1}});
  // The number is what falls outside the range, but the message quotes the whole word as the layer
  // has it, letter included.
  Role(classTooLarge, FeatureRole::classWord) = Text("200c");
  cases.push_back({"class word", classTooLarge, "feature 12: class \"200c\" outside 0..127"});
  SourceFeature letter = Line(13, {{0, 0}, {1, 1}});
  // k is the first letter past j. Letter and number have fields of their own here, so the message
  // names class_letter and not the class word.
  Role(letter, FeatureRole::classLetter) = Text("k");
  cases.push_back({"letter", letter, "feature 13: class_letter \"k\" is not one of a to j"});
  SourceFeature number = Line(14, {{0, 0}, {1, 1}});
  Role(number, FeatureRole::classNumber) = Integer(128);
  cases.push_back({"class number", number, "feature 14: class_number 128 outside 0..127"});
  for (const Case& c : cases) {
    StreetMap map;
    ImportOutcome outcome = FeaturesToMap({c.feature}, ImportRules{}, *codePage, map);
    EXPECT_EQ(outcome.ok, c.refusal.empty()) << c.what;
    // The full text is compared, and an accepted feature must leave the refusal empty.
    EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
  }
}

// Every fault of the layer is counted, each kind with its first features
// by their ids; a feature with two faults counts in both kinds.
TEST(FeatureMapping, TheReportGivesEveryKindOfFaultWithItsCount) {
  auto codePage = Cp437();
  const std::string longName = "Östra Långgatan vid Hamnplanen";  // 30 bytes in CP437
  std::vector<SourceFeature> layer;
  for (int i = 0; i < 9; ++i) {
    layer.push_back(Line(i, {{0, 0}, {10.0 * i, 5}}, "Storgatan"));
    // The source id is shown in brackets beside the feature id, so that a user can find the object
    // in the data it came from.
    layer.back().sourceId = "@id way/" + std::to_string(4700 + i);
  }
  // Feature 8 gets a long name here and a bad class on the next line. It is counted under both
  // kinds but once among the features: 1 + 1 + 4 + 2 = 8 faults in the 7 features 1 to 6 and 8.
  for (int i : {1, 3, 4, 8}) Role(layer[i], FeatureRole::name) = Text(longName);
  for (int i : {2, 8}) Role(layer[i], FeatureRole::classWord) = Text("200c");
  layer[5].lines[0][1].x = 40000;
  layer[6].hasLineGeometry = false;
  layer[6].geometryName = "Polygon";
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer, ImportRules{}, *codePage, map);
  EXPECT_FALSE(outcome.ok);
  const std::string tooLong = ": name \"" + longName + "\" is 30 bytes in CP437, longer than 29";
  // Kinds come in a fixed order, not in that of the features: geometry, coordinates, names,
  // classes. At most three features are listed for a kind, so the fourth long name, that of
  // feature 8, is summed up as 1 more.
  const std::vector<std::string> expected = {
      "1 feature not a line (1 Polygon): --lines-only skips them, or --where \"OGR_GEOMETRY IN "
      "('LINESTRING', 'MULTILINESTRING')\" leaves them out",
      "  feature 6 (@id way/4706): a Polygon is not a line string",
      "1 feature with a coordinate outside -32768..32767: --fit brings the layer into the map's coordinates, or "
      "--geotransform X0,Y0,SCALE places it",
      "  feature 5 (@id way/4705): x coordinate 40000 outside -32768..32767",
      "4 features with a name that does not fit",
      "  feature 1 (@id way/4701)" + tooLong,
      "  feature 3 (@id way/4703)" + tooLong,
      "  feature 4 (@id way/4704)" + tooLong,
      "  and 1 more",
      "2 features with a class that does not fit",
      "  feature 2 (@id way/4702): class \"200c\" outside 0..127",
      "  feature 8 (@id way/4708): class \"200c\" outside 0..127",
      "8 faults in 7 of 9 features; nothing written",
  };
  EXPECT_EQ(FaultReport(outcome), expected);
  // The first fault stands alone where it is the only one.
  layer.resize(2);
  // Only features 0 and 1 are left, and feature 1 holds the single fault. The report is then one
  // line, without headings, indentation or total.
  EXPECT_EQ(FaultReport(FeaturesToMap(layer, ImportRules{}, *codePage, map)),
            std::vector<std::string>{"feature 1 (@id way/4701)" + tooLong});
}

// Features that are not lines are skipped with --lines-only, and lines of
// fewer than two vertices always; both counted.
TEST(FeatureMapping, SkippedGeometriesAreCounted) {
  auto codePage = Cp437();
  SourceFeature point = Line(2, {});
  // Line leaves one empty part in the feature. It is removed so that the point counts as another
  // geometry and not as a short line as well.
  point.lines.clear();
  point.hasLineGeometry = false;
  point.geometryName = "Point";
  SourceFeature multi = Line(4, {{5, 5}});  // one vertex, then an empty part, then a line
  multi.lines.push_back({});
  multi.lines.push_back({{5, 5}, {6, 6}});
  const std::vector<SourceFeature> layer = {Line(1, {{0, 0}, {1, 1}}), point, Line(3, {}), multi,
                                            point};
  ImportRules rules;
  rules.linesOnly = true;
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer, rules, *codePage, map);
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  // One segment comes from feature 1 and one from the last part of feature 4, whose two unusable
  // parts do not keep the good one out.
  EXPECT_EQ(map.SegmentCount(), 2);
  ASSERT_EQ(outcome.otherGeometries.size(), 1u);
  EXPECT_EQ(outcome.otherGeometries[0].name, "Point");
  EXPECT_EQ(outcome.otherGeometries[0].count, 2);
  // Parts and features are counted apart: the empty part of feature 3 and the one-vertex and empty
  // parts of feature 4 make three short lines in two features.
  EXPECT_EQ(outcome.shortLines, 3);
  EXPECT_EQ(outcome.shortLineFeatures, 2);
  // Without linesOnly the same two points are faults and the layer is refused.
  outcome = FeaturesToMap(layer, ImportRules{}, *codePage, map);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.faults[static_cast<int>(FaultKind::geometry)].count, 2);
}

TEST(FeatureMapping, AddressFieldsThatDoNotFitAreRefused) {
  auto codePage = Cp437();
  SourceFeature suffix = Line(3, {{0, 0}, {1, 1}});
  Role(suffix, FeatureRole::firstSuffix) = Text("NOR");
  SourceFeature zip = Line(4, {{0, 0}, {1, 1}});
  Role(zip, FeatureRole::zipCode) = Text("540210");
  SourceFeature address = Line(5, {{0, 0}, {1, 1}});
  // 2^31 is one more than the largest 32-bit integer. The shift is done in 64 bits because the
  // result does not fit an int.
  Role(address, FeatureRole::secondAddress) = Integer(int64_t{1} << 31);
  ImportRules rules;
  rules.withAddresses = true;
  StreetMap map;
  EXPECT_EQ(FeaturesToMap({suffix}, rules, *codePage, map).refusal,
            "feature 3: first_suffix \"NOR\" is 3 bytes in CP437, longer than 2");
  EXPECT_EQ(FeaturesToMap({zip}, rules, *codePage, map).refusal,
            "feature 4: zip_code \"540210\" is 6 bytes in CP437, longer than 5");
  EXPECT_EQ(FeaturesToMap({address}, rules, *codePage, map).refusal,
            "feature 5: second_address 2147483648 is not a whole number of 32 bits");
  // Without -a the address fields are not looked at.
  EXPECT_TRUE(FeaturesToMap({suffix}, ImportRules{}, *codePage, map).ok);
}

// A real number stands for a whole one only when it is whole: the cut of
// its fraction is never taken.
TEST(FeatureMapping, RealsForWholeNumbersMustBeWhole) {
  auto codePage = Cp437();
  struct Case {
    double real;
    bool taken;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // -0.0 is whole and gives 0. 1e16 is whole too but far beyond 32 bits, so being whole is not
  // enough. 2147483647 is the largest value a 32-bit field takes, and a double holds it exactly.
  const Case cases[] = {{7.0, true},  {-3.0, true},   {-0.0, true}, {2.5, false},
                        {-0.5, false}, {1e16, false}, {nan, false}, {2147483647.0, true}};
  for (const Case& c : cases) {
    SourceFeature feature = Line(1, {{0, 0}, {1, 1}});
    Role(feature, FeatureRole::secondAddress) = Real(c.real);
    ImportRules rules;
    rules.withAddresses = true;
    StreetMap map;
    ImportOutcome outcome = FeaturesToMap({feature}, rules, *codePage, map);
    EXPECT_EQ(outcome.ok, c.taken) << c.real;
    // Both conditions are needed: without ok there may be no record 0 to read, and without taken
    // the cast below could meet NaN or 1e16, for which converting to int32_t is undefined.
    if (outcome.ok && c.taken) {
      EXPECT_EQ(map.addresses[0].secondAddress, static_cast<int32_t>(c.real));
    }
  }
  // The map info's row follows the same rule with 16 bits: values[1] is boundary1, tried here at
  // both ends of its range and with fractions.
  street::MapInfo info = street::DefaultMapInfo();
  std::string error;
  for (const Case& c : {Case{-32768.0, true}, Case{32767.0, true}, Case{12.5, false}, Case{-32767.5, false}}) {
    MapInfoRow row = MapInfoToRow(info, *codePage);
    row.values[1] = c.real;
    street::MapInfo back;
    EXPECT_EQ(RowToMapInfo(row, *codePage, back, error), c.taken) << c.real;
    if (c.taken) {
      EXPECT_EQ(back.boundary1, static_cast<int16_t>(c.real));
    }
  }
}

TEST(FeatureMapping, TheTablesCapacitiesAreKeptWithoutCutting) {
  auto codePage = Cp437();
  // One feature of 4001 segments fits; a 4002nd vertex pair is refused.
  std::vector<Point> points;
  // Vertices 0 to 4001 are 4002 points and so 4001 segments. The remainder keeps x between 0 and
  // 99, well inside the range, so the number of segments is the only limit in play.
  for (int i = 0; i <= 4001; ++i) points.push_back({static_cast<double>(i % 100), 0});
  StreetMap map;
  EXPECT_TRUE(FeaturesToMap({Line(1, points)}, ImportRules{}, *codePage, map).ok);
  EXPECT_EQ(map.SegmentCount(), 4001);
  // The 4003rd point makes segment 4002.
  points.push_back({1, 1});
  EXPECT_EQ(FeaturesToMap({Line(2, points)}, ImportRules{}, *codePage, map).refusal,
            "feature 2: segment 4002 is more than the 4001 a map holds");

  std::vector<SourceFeature> streets;
  for (int i = 0; i < 1501; ++i) {
    // Names N0 to N1500 all differ, which fills the 1501 entries exactly.
    streets.push_back(Line(i + 1, {{0, 0}, {1, 1}}, "N" + std::to_string(i)));
  }
  EXPECT_TRUE(FeaturesToMap(streets, ImportRules{}, *codePage, map).ok);
  EXPECT_EQ(map.NameCount(), 1501);
  streets.push_back(Line(1502, {{0, 0}, {1, 1}}, "A"));
  ImportOutcome outcome = FeaturesToMap(streets, ImportRules{}, *codePage, map);
  EXPECT_EQ(outcome.refusal,
            "feature 1502: name \"A\" would be name entry 1502, more than the 1501 a map holds");
  // Tells how many entries the layer would take: the 1501 there already and one for the new name.
  EXPECT_EQ(outcome.namesNeeded, 1502);
  // A name met again is no new entry.
  streets.back() = Line(1502, {{0, 0}, {1, 1}}, "N7");
  EXPECT_TRUE(FeaturesToMap(streets, ImportRules{}, *codePage, map).ok);
}

TEST(FeatureMapping, StreetTextOutputRefusesWhatItCannotHold) {
  auto codePage = Cp437();
  ImportRules rules;
  // In street text a bar begins the address part of a line, and a double quote in the name's place
  // repeats the name before, so a name holding either could not be read back. The checks apply to
  // this output alone: the same names are accepted under the default rules.
  rules.forStreetText = true;
  StreetMap map;
  EXPECT_EQ(FeaturesToMap({Line(3, {{0, 0}, {1, 1}}, "A \"B\"")}, rules, *codePage, map).refusal,
            "feature 3: name \"A \"B\"\" holds a double quote or a bar, which street text cannot "
            "hold");
  EXPECT_TRUE(FeaturesToMap({Line(3, {{0, 0}, {1, 1}}, "A \"B\"")}, ImportRules{}, *codePage, map)
                  .ok);
  EXPECT_EQ(FeaturesToMap({Line(4, {{0, 0}, {1, 1}}, " ELM")}, rules, *codePage, map).refusal,
            "feature 4: name \" ELM\" begins with a blank, which street text drops");
  EXPECT_TRUE(FeaturesToMap({Line(4, {{0, 0}, {1, 1}}, " ELM")}, ImportRules{}, *codePage, map).ok);
}

TEST(FeatureMapping, GeoTransformTextIsThreeNumbers) {
  GeoTransform transform;
  std::string error;
  ASSERT_TRUE(ParseGeoTransform("-71.5,42.25,1e-5", transform, error));
  EXPECT_DOUBLE_EQ(transform.x0, -71.5);
  EXPECT_DOUBLE_EQ(transform.y0, 42.25);
  EXPECT_DOUBLE_EQ(transform.scale, 1e-5);
  // In turn: no text, too few numbers, too many, an empty place, a word, a scale of 0, a scale
  // that is not a number, and a blank inside the text.
  for (const char* bad : {"", "1,2", "1,2,3,4", "1,,3", "a,2,3", "1,2,0", "1,2,nan", "1 ,2,3"}) {
    EXPECT_FALSE(ParseGeoTransform(bad, transform, error)) << bad;
  }
  // None of these three is an exact short decimal, so the text must have enough digits for the
  // parser to arrive at the very same double. The comparisons below are therefore exact and allow
  // no tolerance.
  GeoTransform odd{0.1, -1.0 / 3, 60.0 / 65534};
  GeoTransform back;
  ASSERT_TRUE(ParseGeoTransform(FormatGeoTransform(odd), back, error));
  EXPECT_EQ(back.x0, odd.x0);
  EXPECT_EQ(back.y0, odd.y0);
  EXPECT_EQ(back.scale, odd.scale);
}

// Each map coordinate, -32768 to 32767, must land on a finite number of
// its own; the numbers below are worked out from the doubles' spacing.
TEST(FeatureMapping, ATransformThatLosesPointsIsRefused) {
  struct Case {
    const char* text;
    const char* refusal;  // empty: taken
  };
  // In the cases near 2^53 = 9007199254740992, an origin of 9007199254708225 puts the last
  // coordinate, 32767, exactly on 2^53, so all places are still whole numbers of their own. With
  // an origin one higher, 32766 lands on 2^53 and 32767 on 2^53 + 1, which rounds to the same
  // number.
  const Case cases[] = {
      {"-71.5,42.25,1e-5", ""},
      {"500000,5000000,0.5", ""},
      {"0,0,-1", ""},
      // 32768 * 5e303 is below the largest double, 32768 * 6e303 above it.
      {"0,0,5e303", ""},
      {"0,0,6e303", "--geotransform \"0,0,6e303\": map coordinate -32768 would lie at x = -inf"},
      {"0,0,1e308", "--geotransform \"0,0,1e308\": map coordinate -32768 would lie at x = -inf"},
      // Numbers of 2^53 and over lie 2 apart: 2^53 + 1 rounds to 2^53.
      {"9007199254708225,0,1", ""},
      {"9007199254708226,0,1",
       "--geotransform \"9007199254708226,0,1\": map coordinates 32766 and 32767 would both lie at x = "
       "9007199254740992"},
      {"9007199254740992,0,1",
       "--geotransform \"9007199254740992,0,1\": map coordinates 0 and 1 would both lie at x = 9007199254740992"},
      {"0,9007199254740992,1",
       "--geotransform \"0,9007199254740992,1\": map coordinates 0 and 1 would both lie at y = 9007199254740992"},
      // 32768e-22 is below half the spacing of the numbers about 1.
      {"1,0,1e-22", "--geotransform \"1,0,1e-22\": map coordinates -32768 and -32767 would both lie at x = 1"},
      {"0,0,1e-320",
       "--geotransform \"0,0,1e-320\": the scale 1e-320 is too close to 0: below 2.2250738585072014e-308 a "
       "number keeps too few digits"},
      // -1.5 and 1 times the smallest normal number: map coordinate 1 lies at
      // half of it, 2^-1023.
      {"-3.337610787760802e-308,0,2.2250738585072014e-308",
       "--geotransform \"-3.337610787760802e-308,0,2.2250738585072014e-308\": map coordinate 1 would lie at x = "
       "-1.1125369292536007e-308, too close to 0 to keep its digits"},
      // -1 and 1 times it: map coordinate 1 lies at 0 exactly, its
      // neighbours at the smallest normal number and its opposite.
      {"-2.2250738585072014e-308,0,2.2250738585072014e-308", ""},
  };
  for (const Case& c : cases) {
    // Starts from values that none of the texts contain, so a refused text that had written to the
    // transform would show.
    GeoTransform transform{7, 7, 7};
    std::string error;
    const bool taken = ParseGeoTransform(c.text, transform, error);
    EXPECT_EQ(taken, c.refusal[0] == '\0') << c.text;
    EXPECT_EQ(error, c.refusal) << c.text;
    if (!taken) {
      EXPECT_EQ(transform.scale, 7) << c.text;  // left as it was
    }
  }
}

// The transform check's rule the slow way: every map coordinate placed,
// each finite, normal or 0, and apart from the one before.
bool EveryPlaceKept(double origin, double scale) {
  // Rules out a scale of 0 as well as subnormal, infinite and NaN scales.
  if (!std::isnormal(scale)) return false;
  double previous = 0.0;
  for (int coordinate = -32768; coordinate <= 32767; ++coordinate) {
    const double placed = origin + scale * coordinate;
    // Comparing neighbours is enough: rounding keeps the order of the places, so if two
    // coordinates share a place, all between them share it too. An exact 0 is let through, since
    // it is classed as zero and not as subnormal.
    if (!std::isfinite(placed) || std::fpclassify(placed) == FP_SUBNORMAL ||
        (coordinate > -32768 && placed == previous)) {
      return false;
    }
    previous = placed;
  }
  return true;
}

// The check may judge a transform without placing every coordinate; its
// verdict must be the one of placing them all, at the edges of each rule:
// scales about the spacing of the numbers about the origin, places that
// cross 0 about the smallest normal number, ends about the largest number.
TEST(FeatureMapping, TheTransformCheckAgreesWithPlacingEveryCoordinate) {
  // For a double, min() is the smallest positive normal number, 2^-1022, not the most negative
  // one.
  const double smallest = std::numeric_limits<double>::min();
  const double largest = std::numeric_limits<double>::max();
  std::vector<std::pair<double, double>> transforms;  // origin, scale
  for (int exponent : {-1000, 0, 53, 1000}) {
    const double origin = std::ldexp(1.0, exponent);
    // Doubles from 2^e upwards lie 2^(e-52) apart, so these scales run from a sixteenth of that
    // spacing to 64 times it. For exponent -1000 they are all below 2^-1022, which tries the rule
    // about the scale itself.
    for (int step = -56; step <= -46; ++step) {
      // Scales a millionth above and below each power of two, to catch a check that is right only
      // for exact powers.
      for (double nudge : {1.0, 1 + 0x1p-20, 1 - 0x1p-20}) {
        transforms.push_back({origin, std::ldexp(nudge, exponent + step)});
        transforms.push_back({origin * 0.75, std::ldexp(nudge, exponent + step)});
      }
    }
  }
  for (double factor : {1.0, 1.25, 1.5, 2.0, 3.0, 1024.0}) {
    const double scale = smallest * factor;
    // With origin -scale * times, coordinate times lies at 0. Where times ends in a half, the
    // nearest places are half a scale from 0: for a factor of 1 that is subnormal and refused,
    // while for a factor of 2 it is just the smallest normal number.
    for (double times : {0.0, 0.5, 1.0, 1.5, 2.75, 100.25, 32767.0, 32767.5, 32768.0, 40000.0}) {
      transforms.push_back({-scale * times, scale});
      transforms.push_back({scale * times, scale});
    }
  }
  // With origin 0 and scale largest / 32768, coordinate -32768 lies exactly at the negative of the
  // largest number, still finite. With largest / 32767 it goes past it and overflows.
  for (double scale : {largest / 32768, largest / 32767, largest / 65536, largest / 65537}) {
    for (double origin : {0.0, largest / 2, largest / 4, scale}) transforms.push_back({origin, scale});
  }
  std::size_t kept = 0;
  for (const auto& [origin, scale] : transforms) {
    // The second the first mirrored, on the other axis.
    for (const GeoTransform& transform : {GeoTransform{origin, 0, scale}, GeoTransform{0, -origin, -scale}}) {
      // Both axes must pass. The axis with origin 0 has the same scale apart from its sign, so it
      // can refuse a transform by itself.
      const bool expected =
          EveryPlaceKept(transform.x0, transform.scale) && EveryPlaceKept(transform.y0, transform.scale);
      std::string reason;
      EXPECT_EQ(CheckGeoTransform(transform, reason), expected) << FormatGeoTransform(transform) << ": " << reason;
      kept += expected;
    }
  }
  // Both verdicts come up often.
  EXPECT_GT(kept, transforms.size() / 2);
  // Two transforms are tried for each entry, so these bounds keep the accepted share between about
  // a quarter and three quarters. A list grown lopsided would fail here, as it would no longer
  // test the check both ways.
  EXPECT_LT(kept, transforms.size() * 3 / 2);
}

TEST(FeatureMapping, AFitThatLosesPointsRefusesTheLayer) {
  auto codePage = Cp437();
  ImportRules rules;
  rules.placement = Placement::fit;
  StreetMap map;
  // 0.125 wide, 10^15 from 0: numbers there lie 0.125 apart, so the fit's
  // 65535 places on the x axis fall on two or three of them.
  ImportOutcome outcome = FeaturesToMap({Line(1, {{1e15, 0}, {1e15 + 0.125, 0}})}, rules, *codePage, map);
  EXPECT_FALSE(outcome.ok);
  // The beginning and a middle piece of the message are checked, which leaves open the exact scale
  // and which two coordinates collide.
  EXPECT_EQ(outcome.refusal.rfind("--fit: the transform that fits the layer, 1e+15,0,", 0), 0u) << outcome.refusal;
  EXPECT_NE(outcome.refusal.find(", cannot be used: map coordinates "), std::string::npos) << outcome.refusal;
  // Points past the largest number's half: the fit's centre is not finite.
  const double huge = std::numeric_limits<double>::max();
  outcome = FeaturesToMap({Line(2, {{-huge, 0}, {huge, 0}})}, rules, *codePage, map);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.refusal, "--fit: the transform that fits the layer, inf,0,1, cannot be used: it is not three "
                             "finite numbers");
  // Placed as they are, the same points are refused for the feature's coordinate.
  EXPECT_EQ(FeaturesToMap({Line(2, {{-huge, 0}, {huge, 0}})}, ImportRules{}, *codePage, map).refusal.rfind(
                "feature 2: x coordinate ", 0),
            0u);
}

TEST(FeatureMapping, MapInfoTravelsAsARow) {
  auto codePage = Cp437();
  street::MapInfo info = street::DefaultMapInfo();
  std::strcpy(info.title, "Lakeside \x81");
  info.boundary1 = -3000;
  info.travelCost = 0.31;
  MapInfoRow row = MapInfoToRow(info, *codePage);
  EXPECT_EQ(row.title, "Lakeside \xC3\xBC");
  EXPECT_EQ(row.values[1], -3000);
  street::MapInfo back;
  std::string error;
  ASSERT_TRUE(RowToMapInfo(row, *codePage, back, error)) << error;
  // The whole title field is compared, including the bytes behind the terminating zero.
  EXPECT_EQ(std::memcmp(back.title, info.title, sizeof info.title), 0);
  EXPECT_EQ(back.boundary1, -3000);
  // The cost travels as a double, with no text in between, so it must come back exactly equal.
  EXPECT_EQ(back.travelCost, 0.31);
  row.values[2] = 40000;
  EXPECT_FALSE(RowToMapInfo(row, *codePage, back, error));
  EXPECT_EQ(error, "map_info: boundary2 40000 is not a whole number of 16 bits");
  row = MapInfoToRow(info, *codePage);
  // A title too long for its field is refused, not cut.
  row.title = std::string(96, 'T');
  EXPECT_FALSE(RowToMapInfo(row, *codePage, back, error));
}

// Random maps as mapgen builds them (name indexes from 0, rising by at most
// one, every entry used) come back as the same tables.
TEST(FeatureMapping, RandomMapsComeBackTheSame) {
  auto codePage = Cp437();
  // The fixed seed makes a failure come back when the same build is run again.
  std::mt19937 random(13);
  for (int round = 0; round < 40; ++round) {
    StreetMap map = EmptyStreetMap();
    // Zero is a possible count, so an empty map can take part in the round trip too; its last
    // indexes are then -1.
    int count = std::uniform_int_distribution<int>(0, 300)(random);
    int names = 0;
    for (int i = 0; i < count; ++i) {
      // The first segment must open an entry, because names - 1 is used as its name index and
      // would otherwise be -1.
      bool newName = i == 0 || random() % 3 == 0;
      if (newName) {
        std::string name;
        int length = std::uniform_int_distribution<int>(0, 29)(random);
        for (int c = 0; c < length; ++c) {
          // Any byte from 32 to 255, so names go through UTF-8 and back with characters from the
          // upper half of CP437. Zero is left out because it would end the name early.
          name += static_cast<char>(std::uniform_int_distribution<int>(32, 255)(random));
        }
        // Copies the bytes without a terminator, so what follows the name is as EmptyStreetMap
        // left it. At 29 bytes or fewer, the name stays within the import's limit.
        std::memcpy(map.names->entries[names], name.data(), name.size());
        ++names;
      }
      auto coordinate = [&] { return std::uniform_int_distribution<int>(-32768, 32767)(random); };
      // Letter codes stop at 10 because a higher one is exported as an empty field and could not
      // come back the same. The order in which the arguments draw their random numbers is left to
      // the compiler, so two compilers may build different maps from one seed.
      map.segments->records[i] =
          Segment(coordinate(), coordinate(), coordinate(), coordinate(), names - 1,
                  random() % 128, random() % 11);
      street::AddressRecord record = street::BlankAddressRecord();
      // The cast spreads the 32 random bits over the whole range, so negative addresses are tried
      // as well.
      record.firstAddress = static_cast<int32_t>(random());
      record.zipCode[0] = static_cast<char>('0' + random() % 10);
      map.addresses.push_back(record);
    }
    map.segments->lastSegment = static_cast<int16_t>(count - 1);
    map.names->lastName = static_cast<int16_t>(names - 1);
    // The default transform goes with the default placement of the import, which takes coordinates
    // as they stand, so the two must leave the numbers unchanged.
    std::vector<SourceFeature> layer = AsLayer(MapToFeatures(map, *codePage, GeoTransform{}));
    StreetMap back;
    ImportRules rules;
    rules.withAddresses = true;
    ImportOutcome outcome = FeaturesToMap(layer, rules, *codePage, back);
    ASSERT_TRUE(outcome.ok) << outcome.refusal;
    ASSERT_EQ(back.SegmentCount(), count);
    ASSERT_EQ(back.NameCount(), names);
    EXPECT_EQ(std::memcmp(back.segments->records, map.segments->records,
                          count * sizeof(street::StreetSegment)),
              0);
    // Only entries in use are compared, but each in full length.
    EXPECT_EQ(std::memcmp(back.names->entries, map.names->entries,
                          names * street::kNameEntrySize),
              0);
  }
}

}  // namespace
}  // namespace streetmap
