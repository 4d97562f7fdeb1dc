/*
 * Checks how road values become class codes, from the text of a class map to the class bits of a
 * finished segment. ParseClassMap fills a ClassMap, whose Find gives the code for a value, or null
 * where the map has neither the value nor a default. ReadClassWord is tested by itself on single
 * words such as 12b. The built-in OpenStreetMap map is checked for its ranking and against the
 * manual page. The last tests send one feature at a time through FeaturesToMap, with and without a
 * map, and compare either the refusal or the decoded class.
 */
#include "streetmap/gis/class_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/field_values.h"

namespace streetmap {

// As a class word, "12b", or its parts where it is none.
void PrintTo(const ClassCode& code, std::ostream* out) {
  *out << code.number;
  // Letters 1 to 10 are a to j, so {12, 2} prints as 12b. Anything else is printed as a number, so
  // the {-1, -1} used below for "no class" shows as "-1 letter -1".
  if (code.letter >= 1 && code.letter <= 10) {
    *out << static_cast<char>('a' + code.letter - 1);
  } else if (code.letter != 0) {
    *out << " letter " << code.letter;
  }
}

namespace {

struct Lookup {
  std::string value;
  std::optional<ClassCode> code;  // nullopt: not in the map
};

// The lookups are made only where the text is read without error, so the failing cases leave them
// empty.
struct ParseCase {
  const char* what;
  std::string text;
  std::string error;  // empty: read
  std::vector<Lookup> lookups;
};

TEST(ClassMap, ParsesItsLinesAndNamesTheLineOfAFault) {
  const std::vector<ParseCase> cases = {
      {"values, blanks, comments",
       "# roads of Ume\xC3\xA5\n"
       "motorway = 1a\n"
       "\n"
       "  residential\t=\t6  \r\n"
       "Gamla v\xC3\xA4gen = 12b   # a comment = with an equals sign\n",
       "",
       {{"motorway", ClassCode{1, 1}},
        {"residential", ClassCode{6, 0}},
        {"Gamla v\xC3\xA4gen", ClassCode{12, 2}},
        {"Motorway", std::nullopt},
        {" motorway", std::nullopt},
        {"trunk", std::nullopt}}},
      {"the default", "* = 15\nprimary = 3\n", "",
       {{"primary", ClassCode{3, 0}}, {"platform", ClassCode{15, 0}}, {"", ClassCode{15, 0}}}},
      {"a byte order mark, no last line end", "\xEF\xBB\xBFtrack = 11\r\nroad=0j", "",
       {{"track", ClassCode{11, 0}}, {"road", ClassCode{0, 10}}}},
      {"nothing but comments", "# nothing yet\n\n", "", {{"motorway", std::nullopt}}},
      {"a line without =", "motorway = 1\r\nfoo\r\n",
       "roads.map:2: line \"foo\" is not VALUE = CLASS (no =)", {}},
      {"an empty value", "\n\t = 7\n", "roads.map:2: no value before the =", {}},
      {"a value twice", "motorway = 1\n# the links\nmotorway = 2\n",
       "roads.map:3: value \"motorway\" given again (first on line 1)", {}},
      {"two defaults", "* = 1\n* = 2\n", "roads.map:2: a second * line (the first is line 1)", {}},
      {"a word with a stray letter", "motorway = 1x\n",
       "roads.map:1: class \"1x\" is not a class word such as 12b (a number 0..127, then at most "
       "one letter a to j)",
       {}},
      {"an upper-case letter", "trunk = 2A\n",
       "roads.map:1: class \"2A\" is not a class word such as 12b (a number 0..127, then at most "
       "one letter a to j)",
       {}},
      {"no class", "motorway =\n",
       "roads.map:1: class \"\" is not a class word such as 12b (a number 0..127, then at most one "
       "letter a to j)",
       {}},
      {"a number past 127", "motorway = 128\n", "roads.map:1: class \"128\" outside 0..127", {}},
  };
  for (const ParseCase& c : cases) {
    ClassMap map;
    std::string error;
    // The name passed here is what the messages start with and what Name() returns after a
    // successful read.
    const bool read = ParseClassMap(c.text, "roads.map", map, error);
    EXPECT_EQ(read, c.error.empty()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    // After a failed read only the message counts; what the map then holds is not tested.
    if (!read) continue;
    EXPECT_EQ(map.Name(), "roads.map");
    for (const Lookup& lookup : c.lookups) {
      const ClassCode* found = map.Find(lookup.value);
      // Fatal, because the comparison below reads both the found code and the expected one.
      ASSERT_EQ(found != nullptr, lookup.code.has_value()) << c.what << ": " << lookup.value;
      if (found) {
        EXPECT_EQ(*found, *lookup.code) << c.what << ": " << lookup.value;
      }
    }
  }
}

TEST(ClassMap, ClassWordsAreReadAsStreetTextWritesThem) {
  struct Case {
    std::string word;
    ClassWordResult result;
    ClassCode code;
  };
  // A word must look exactly as it would be written, so "07" and "+7" are refused although they
  // have a clear value. Something of the right form but outside 0..127, such as "128" or "-3",
  // gets a result of its own, while "99999999999" counts as no word at all. The word with a zero
  // byte is given its length, since as a plain literal it would end after the 7 and pass.
  const Case cases[] = {
      {"0", ClassWordResult::ok, {0, 0}},
      {"7", ClassWordResult::ok, {7, 0}},
      {"12b", ClassWordResult::ok, {12, 2}},
      {"127j", ClassWordResult::ok, {127, 10}},
      {"07", ClassWordResult::notAWord, {}},
      {"+7", ClassWordResult::notAWord, {}},
      {" 7", ClassWordResult::notAWord, {}},
      {"7 ", ClassWordResult::notAWord, {}},
      {"12B", ClassWordResult::notAWord, {}},
      {"12bc", ClassWordResult::notAWord, {}},
      {"12bb", ClassWordResult::notAWord, {}},
      {"12k", ClassWordResult::notAWord, {}},
      {"b", ClassWordResult::notAWord, {}},
      {"", ClassWordResult::notAWord, {}},
      {std::string("7\0a", 3), ClassWordResult::notAWord, {}},
      {"99999999999", ClassWordResult::notAWord, {}},
      {"128", ClassWordResult::outOfRange, {}},
      {"200c", ClassWordResult::outOfRange, {}},
      {"-3", ClassWordResult::outOfRange, {}},
  };
  for (const Case& c : cases) {
    // Starts as a code that no row expects, so a call that reports ok without setting it fails.
    ClassCode code{-1, -1};
    EXPECT_EQ(ReadClassWord(c.word, code), c.result) << '"' << c.word << '"';
    if (c.result == ClassWordResult::ok) {
      EXPECT_EQ(code, c.code) << c.word;
    }
  }
}

// OpenStreetMap's roads, from the most important down.
const char* const kOsmRoads[] = {"motorway",    "trunk",         "primary", "secondary",  "tertiary",
                                 "unclassified", "residential",  "living_street", "service", "pedestrian",
                                 "track",       "road",          "busway"};
// The roads that have a link value; the test adds "_link" to each name.
const char* const kOsmLinkedRoads[] = {"motorway", "trunk", "primary", "secondary", "tertiary"};
// All of these must share one class, that of footway.
const char* const kOsmWaysOnFoot[] = {"footway", "cycleway", "path", "bridleway", "steps"};
// Values a real extract holds besides the roads, and a road's name in the
// wrong case.
const char* const kOsmOthers[] = {"platform", "construction", "proposed", "corridor", "raceway",
                                  "escape",   "elevator",     "rest_area", "services", "Motorway"};

// An ASSERT macro can't be used in a function that returns a value, so a missing entry is noted as
// a failure and {-1, -1} is returned in place of a read through null.
ClassCode OsmClass(const std::string& value) {
  const ClassCode* code = OsmClassMap().Find(value);
  EXPECT_NE(code, nullptr) << value;
  return code ? *code : ClassCode{-1, -1};
}

TEST(OsmClassMap, RoadsRankByNumberAndLinksShareTheirRoads) {
  EXPECT_EQ(OsmClassMap().Name(), "osm");
  int previous = -1;
  for (const char* road : kOsmRoads) {
    const ClassCode code = OsmClass(road);
    // Strictly greater: two roads of the list may not share a number, and their order in the list
    // is the order of rank.
    EXPECT_GT(code.number, previous) << road;
    EXPECT_EQ(code.letter, 0) << road;
    previous = code.number;
  }
  for (const char* road : kOsmLinkedRoads) {
    const std::string link = std::string(road) + "_link";
    // The inner parentheses are needed: without them the macro would split its arguments at the
    // comma inside the braces.
    EXPECT_EQ(OsmClass(link), (ClassCode{OsmClass(road).number, 1})) << link;  // the letter a
  }
  const ClassCode onFoot = OsmClass("footway");
  EXPECT_GT(onFoot.number, OsmClass("busway").number);
  for (const char* way : kOsmWaysOnFoot) EXPECT_EQ(OsmClass(way), onFoot) << way;
  // The values that follow are not ways of the lists above and rely on the catch-all. "Motorway"
  // is among them because a lookup does not ignore case.
  ASSERT_TRUE(OsmClassMap().HasDefault());
  const ClassCode other = OsmClass("platform");
  EXPECT_GT(other.number, onFoot.number);
  for (const char* value : kOsmOthers) EXPECT_EQ(OsmClass(value), other) << value;
}

// The manual shows the built-in map as a file of its own.
TEST(OsmClassMap, TheManualShowsItLineForLine) {
  // STREET_SOURCE_DIR must be a string literal, since it is joined to the path by the compiler. If
  // the page can't be opened, the text stays empty and the search for the start fails.
  std::ifstream manual(STREET_SOURCE_DIR "/man/streetmap.1");
  std::stringstream page;
  page << manual.rdbuf();
  const std::string text = page.str();
  // The first line of the map is part of the search, so that another example on the page is not
  // taken for it.
  const std::string start = ".EX\n# OpenStreetMap highway values\n";
  const std::size_t at = text.find(start);
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = text.find(".EE\n", at);
  ASSERT_NE(end, std::string::npos);
  // The 4 skips ".EX\n" and keeps the comment line after it, and the text stops just before
  // ".EE\n". The comparison is byte for byte, so a change to the built-in map must be made on the
  // page as well.
  EXPECT_EQ(text.substr(at + 4, end - at - 4), OsmClassMapText());
}

struct ClassCase {
  FieldValue value;
  std::string refusal;  // empty: taken, as `code`
  ClassCode code;
};

// The class of one feature with id 12 whose class field holds the value.
void ExpectClasses(const std::vector<ClassCase>& cases, const ClassMap* classMap) {
  // A null classMap stands for an import without a table. A fatal failure in here ends this
  // function but not the test that called it.
  std::string error;
  auto codePage = CodePage::Open("CP437", error);
  ASSERT_TRUE(codePage) << error;
  ImportRules rules;
  rules.classMap = classMap;
  for (const ClassCase& c : cases) {
    SourceFeature feature;
    feature.id = 12;
    // Two points make one segment, so its class is found in the first record.
    feature.lines = {{{20.26, 63.82}, {20.27, 63.83}}};
    feature.values[static_cast<int>(FeatureRole::name)] = Text("Storgatan");
    feature.values[static_cast<int>(FeatureRole::classWord)] = c.value;
    StreetMap map;
    const ImportOutcome outcome = FeaturesToMap({feature}, rules, *codePage, map);
    // A value holds text, an integer or a real number; all three fields are shown so that a
    // failure can be traced to its row.
    const std::string shown = c.value.text + "/" + std::to_string(c.value.integer) + "/" +
                              std::to_string(c.value.real);
    EXPECT_EQ(outcome.refusal, c.refusal) << shown;
    // Fatal, because the segment records are read below only on the strength of this result.
    ASSERT_EQ(outcome.ok, c.refusal.empty()) << shown;
    if (!outcome.ok) continue;
    const uint16_t bits = map.segments->records[0].classBits;
    EXPECT_EQ((ClassCode{street::ClassNumber(bits), street::ClassLetter(bits)}), c.code) << shown;
  }
}

// Takes the value with its quotes, as the message shows it: text is quoted there.
std::string NotAWord(const std::string& quoted) {
  return "feature 12: class " + quoted +
         " is not a class word such as 12b; give a table of classes with --class-map FILE, or "
         "--class-map osm for OpenStreetMap's highway values";
}

TEST(FeatureClasses, WithoutAMapOnlyClassWordsAndWholeNumbersAreTaken) {
  // A real number passes only if it is whole: 12.0 gives class 12, while 1.7 is refused and not
  // cut to 1. Text is read as a class word and is quoted in the message, so Text("128") and
  // Integer(128) are refused in slightly different words.
  ExpectClasses(
      {
          {Text("motorway"), NotAWord("\"motorway\""), {}},
          {Text("12x"), NotAWord("\"12x\""), {}},
          {Text("7.9"), NotAWord("\"7.9\""), {}},
          {Text(" 7"), NotAWord("\" 7\""), {}},
          {Text("12bc"), NotAWord("\"12bc\""), {}},
          {Text("12B"), NotAWord("\"12B\""), {}},
          {Text("-3"), "feature 12: class \"-3\" outside 0..127", {}},
          {Text("128"), "feature 12: class \"128\" outside 0..127", {}},
          {Real(1.7), "feature 12: class 1.7 is not a whole number in 0..127", {}},
          {Real(-1.0), "feature 12: class -1 outside 0..127", {}},
          {Integer(128), "feature 12: class 128 outside 0..127", {}},
          {Integer(-1), "feature 12: class -1 outside 0..127", {}},
          {Text("7"), "", {7, 0}},
          {Text("12b"), "", {12, 2}},
          {Text("0"), "", {0, 0}},
          {Integer(127), "", {127, 0}},
          {Integer(0), "", {0, 0}},
          {Real(12.0), "", {12, 0}},
      },
      nullptr);
}

TEST(FeatureClasses, WithAMapEveryValueIsLookedUpAsItIsWritten) {
  ClassMap map;
  std::string error;
  // The keys 3 and 1.5 are there for number fields: a value is looked up by its written form, so
  // the integer 3 and the real 3.0 both find "3".
  ASSERT_TRUE(ParseClassMap("motorway = 1a\n3 = 4\n1.5 = 9c\n12b = 2\n", "roads.map", map, error)) << error;
  const std::string notInMap = " is not in the class map \"roads.map\", which has no * line for the other values";
  // With a map there is no falling back on class words: "7" is refused because the map lacks it,
  // though it would pass without a map. A missing value and an empty text get the same message,
  // which speaks of nothing to look up.
  ExpectClasses(
      {
          {Text("motorway"), "", {1, 1}},
          {Integer(3), "", {4, 0}},
          {Real(3.0), "", {4, 0}},
          {Real(1.5), "", {9, 3}},
          {Text("12b"), "", {2, 0}},  // the map's class, not the word's
          {Text("trunk"), "feature 12: class \"trunk\"" + notInMap, {}},
          {Text("7"), "feature 12: class \"7\"" + notInMap, {}},
          {Text("Motorway"), "feature 12: class \"Motorway\"" + notInMap, {}},
          {FieldValue{},
           "feature 12: no class to look up in the class map \"roads.map\"; keep only the features "
           "that have one (--where)",
           {}},
          {Text(""),
           "feature 12: no class to look up in the class map \"roads.map\"; keep only the features "
           "that have one (--where)",
           {}},
      },
      &map);
  // The built-in map has a default, so raceway, which it does not name, takes class 15 where the
  // map above would refuse it.
  ExpectClasses({{Text("motorway_link"), "", {1, 1}}, {Text("raceway"), "", {15, 0}}}, &OsmClassMap());
}

}  // namespace
}  // namespace streetmap
