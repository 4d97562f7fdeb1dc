#pragma once
// The classes of a foreign layer: a class word read strictly, as street
// text writes one, and a class map that gives a class to each value of a
// field, such as OpenStreetMap's highway values. Pure: text in, classes out.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace streetmap {

// A segment's class: number 0 to street::kClassNumberMax, letter code 0
// (none) or 1 to 10 for a to j.
struct ClassCode {
  int number = 0;
  int letter = 0;
  friend bool operator==(const ClassCode&, const ClassCode&) = default;
};

enum class ClassWordResult {
  ok,
  notAWord,    // anything but a number and at most one letter, as street text writes them
  outOfRange,  // written as a class word, but its number lies outside 0..kClassNumberMax
};

// A class word exactly as street text formats one: the number in decimal
// without a sign or leading zeros, then at most one letter a to j, no
// blank. `7`, `12b` and `0` are words; `07`, `12B`, `12bc`, ` 7` are not.
ClassWordResult ReadClassWord(std::string_view word, ClassCode& code);

// A table from a field's values to classes. Values are matched exactly,
// byte for byte; the * line, where there is one, gives the class of every
// value not listed.
class ClassMap {
 public:
  // The file name it was read from, or "osm"; messages name the map by it.
  const std::string& Name() const { return name_; }
  // The value's class, else the * class, else nullptr.
  const ClassCode* Find(std::string_view value) const;
  bool HasDefault() const { return fallback_.has_value(); }

 private:
  friend bool ParseClassMap(std::string_view, const std::string&, ClassMap&, std::string&);
  std::string name_;
  std::map<std::string, ClassCode, std::less<>> classes_;
  std::optional<ClassCode> fallback_;
};

// Reads lines `VALUE = CLASSWORD`, with blanks around either part dropped;
// `* = CLASSWORD` for the default. A line whose first character other than
// a blank is # is a comment, so is the rest of a line from a # after the =;
// blank lines are skipped. The value ends at the first =. False, with
// "NAME:LINE: reason", for a line without =, an empty value, a value given
// twice, or a class word that ReadClassWord does not take.
bool ParseClassMap(std::string_view text, const std::string& name, ClassMap& map,
                   std::string& error);

inline constexpr char kOsmClassMapName[] = "osm";
// The built-in map of OpenStreetMap's highway values, as text in the form
// ParseClassMap reads, and parsed.
std::string_view OsmClassMapText();
const ClassMap& OsmClassMap();

}  // namespace streetmap
