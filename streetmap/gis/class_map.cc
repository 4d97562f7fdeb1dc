/*
 * Turns text lines of the form VALUE = CLASS into a lookup table from field values to road
 * classes, and holds one such table built in. ParseClassMap cuts the text line by line and hands
 * the word after the = to ReadClassWord, which accepts only the spelling that street text itself
 * would produce. Find then answers from the filled table, falling back on the * class. The
 * built-in text goes through the same parser as a user's file, once, and the result is shared by
 * all callers.
 */
#include "streetmap/gis/class_map.h"

#include <climits>

#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "streetmap/check/check_text.h"

namespace streetmap {

namespace {

// OpenStreetMap's highway values, the most important roads first: each
// road a number of its own, its link roads the same number with the letter
// a; the ways for feet, bicycles and horses one number; every other value
// (platform, construction, proposed, corridor, raceway ...) the last.
constexpr char kOsmClassMapText[] =
    "# OpenStreetMap highway values\n"
    "motorway       = 1\n"
    "motorway_link  = 1a\n"
    "trunk          = 2\n"
    "trunk_link     = 2a\n"
    "primary        = 3\n"
    "primary_link   = 3a\n"
    "secondary      = 4\n"
    "secondary_link = 4a\n"
    "tertiary       = 5\n"
    "tertiary_link  = 5a\n"
    "unclassified   = 6\n"
    "residential    = 7\n"
    "living_street  = 8\n"
    "service        = 9\n"
    "pedestrian     = 10\n"
    "track          = 11\n"
    "road           = 12\n"
    "busway         = 13\n"
    "bus_guideway   = 13\n"
    "footway        = 14\n"
    "cycleway       = 14\n"
    "path           = 14\n"
    "bridleway      = 14\n"
    "steps          = 14\n"
    "*              = 15\n";

// The carriage return counts as a blank, so lines ending in CR LF read the same as lines ending in
// LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

ClassWordResult ReadClassWord(std::string_view word, ClassCode& code) {
  // A number the word does not start with leaves the sentinel in place.
  int number = INT_MIN;
  int letter = 0;
  street::ParseClassWord(word, number, letter);
  if (number == INT_MIN) return ClassWordResult::notAWord;
  // Writing the parsed parts back and comparing catches whatever the parser tolerates: 07 parses
  // as 7, is written as 7 and so is refused. Letter code 2 becomes b, so 12 with code 2 gives 12b.
  std::string written = std::to_string(number);
  if (letter > 0) written += static_cast<char>('a' + letter - 1);
  if (written != word) return ClassWordResult::notAWord;
  if (number < 0 || number > street::kClassNumberMax) return ClassWordResult::outOfRange;
  // Formatted as a street text line's class column, it reads the same.
  char column[7];
  // Only numbers that passed the range check reach this small buffer, so keep that check first.
  street::FormatClassColumn(number, letter, column);
  if (Trimmed(column) != word) return ClassWordResult::notAWord;
  code = ClassCode{number, letter};
  return ClassWordResult::ok;
}

// The pointer leads into this map, so it must not outlive the map or a new parse into it.
const ClassCode* ClassMap::Find(std::string_view value) const {
  auto found = classes_.find(value);
  if (found != classes_.end()) return &found->second;
  return fallback_ ? &*fallback_ : nullptr;
}

bool ParseClassMap(std::string_view text, const std::string& name, ClassMap& map,
                   std::string& error) {
  // Filled apart from the caller's map, which stays as it was when a line is refused.
  ClassMap parsed;
  parsed.name_ = name;
  std::map<std::string, int, std::less<>> lineOf;  // each value's line, for a second one
  int fallbackLine = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline has end at npos, where end + 1 would wrap to 0 and the loop
    // would never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto fail = [&](const std::string& reason) {
      error = name + ":" + std::to_string(lineNumber) + ": " + reason;
      return false;
    };
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return fail("line " + Quoted(line) + " is not VALUE = CLASS (no =)");
    }
    const std::string_view value = Trimmed(line.substr(0, equals));
    std::string_view word = line.substr(equals + 1);
    // The # is sought only after the =, so a#b = 3 keeps the value a#b, while a = 3 # b gives the
    // word 3.
    word = Trimmed(word.substr(0, word.find('#')));
    if (value.empty()) return fail("no value before the =");
    ClassCode code;
    switch (ReadClassWord(word, code)) {
      case ClassWordResult::ok:
        break;
      case ClassWordResult::outOfRange:
        return fail("class " + Quoted(word) + " outside 0.." + std::to_string(street::kClassNumberMax));
      case ClassWordResult::notAWord:
        return fail("class " + Quoted(word) + " is not a class word such as 12b (a number 0.." +
                    std::to_string(street::kClassNumberMax) + ", then at most one letter a to j)");
    }
    if (value == "*") {
      if (parsed.fallback_) {
        return fail("a second * line (the first is line " + std::to_string(fallbackLine) + ")");
      }
      parsed.fallback_ = code;
      fallbackLine = lineNumber;
      // The * never enters the table of listed values.
      continue;
    }
    // When the value is already there, emplace changes nothing and place still holds its first
    // line number.
    auto [place, added] = lineOf.emplace(std::string(value), lineNumber);
    if (!added) {
      return fail("value " + Quoted(value) + " given again (first on line " +
                  std::to_string(place->second) + ")");
    }
    parsed.classes_.emplace(std::string(value), code);
  }
  map = std::move(parsed);
  return true;
}

std::string_view OsmClassMapText() { return kOsmClassMapText; }

const ClassMap& OsmClassMap() {
  static const ClassMap map = [] {
    ClassMap parsed;
    std::string error;
    ParseClassMap(kOsmClassMapText, kOsmClassMapName, parsed, error);
    return parsed;
  }();
  return map;
}

}  // namespace streetmap
