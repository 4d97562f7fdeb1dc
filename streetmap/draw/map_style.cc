/*
 * Holds the default look of each class and reads style tables that change it. ReadStyleTable
 * starts from a default MapStyle, splits the text into lines and words, and sends each line to the
 * name path (ReadNameLine, then SetName) or the colour and width path (ParseColour and ParseWidth,
 * then Set). A refused line becomes an error in the diagnostic list and leaves its class as it
 * stood, while reading goes on. Since lines apply in order, a later line for a class overrides an
 * earlier one.
 */
#include "streetmap/draw/map_style.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_utils.h"

namespace streetmap {
namespace {

constexpr int kLineWidthMax = 50;  // pixels

struct PaletteEntry {
  Colour colour;
  double width;
  Colour casing;  // painted 1 pixel wider on either side; black for none
};

// Classes 0 to 15 as a road map draws them, in the order of the osm class
// map: red and orange for the main roads, yellow, pale yellow, white and
// light grey cased in a darker shade, thin greys for the paths; no two of
// one hue and lightness.
constexpr PaletteEntry kPalette[] = {
    {{158, 16, 32}, 8.0, {94, 8, 18}},       // 0
    {{215, 48, 31}, 7.5, {140, 29, 18}},     // 1 motorway
    {{244, 122, 60}, 7.0, {168, 74, 28}},    // 2 trunk
    {{253, 174, 97}, 6.5, {168, 105, 42}},   // 3 primary
    {{253, 230, 138}, 6.0, {168, 144, 58}},  // 4 secondary
    {{254, 243, 176}, 5.5, {160, 154, 106}}, // 5 tertiary
    {{255, 251, 220}, 5.0, {168, 162, 144}}, // 6 unclassified
    {{255, 255, 255}, 4.5, {160, 160, 160}}, // 7 residential
    {{237, 237, 237}, 4.0, {160, 160, 160}}, // 8 living street
    {{212, 212, 212}, 3.0, {154, 154, 154}}, // 9 service
    {{201, 195, 230}, 3.0, {138, 132, 168}}, // 10 pedestrian
    {{168, 123, 59}, 2.5, {}},               // 11 track
    {{192, 192, 192}, 2.5, {138, 138, 138}}, // 12 road
    {{111, 143, 207}, 2.5, {}},              // 13 busway
    {{143, 143, 143}, 1.5, {}},              // 14 path
    {{168, 168, 168}, 1.5, {}},              // 15 other
};
constexpr int kPaletteSize = sizeof kPalette / sizeof kPalette[0];
constexpr double kCasingWidth = 1.0;  // pixels on either side

// Mean of the strongest and weakest channel, scaled to 0 to 1: white gives 510 / 510 = 1, and
// {254, 243, 176} gives 430 / 510 = 0.84.
double Lightness(Colour c) {
  const int high = std::max({c.red, c.green, c.blue}), low = std::min({c.red, c.green, c.blue});
  return (high + low) / 510.0;
}

// Past the table, thin greys that alternate in shade, thinner from 32 on.
ClassStyle DefaultStyle(int classNumber) {
  if (classNumber < kPaletteSize) {
    const PaletteEntry& entry = kPalette[classNumber];
    // An all-zero casing stands for none, so a palette entry can't ask for a black outline.
    const bool cased = !(entry.casing == Colour{});
    return ClassStyle{entry.colour, entry.width, 0, entry.casing, cased ? kCasingWidth : 0.0, ""};
  }
  const uint8_t shade = classNumber % 2 == 0 ? 154 : 189;
  return ClassStyle{Colour{shade, shade, shade}, classNumber < 32 ? 1.5 : 1.0, 0, Colour{}, 0.0, ""};
}

double LabelSize(int classNumber) {
  if (classNumber < 4) return 15.0;
  if (classNumber < 8) return 13.0;
  if (classNumber < 16) return 12.0;
  if (classNumber < 32) return 11.0;
  return 10.0;
}

// Carriage return counts as blank, so lines ending in CR LF read the same as those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }

// The words are views into the line's text, which must outlive them. None is empty, so callers may
// look at a word's first character unchecked.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leaves `colour` untouched when it refuses. The length test comes first: it makes word[0] valid
// and keeps the digits within the array of six.
bool ParseColour(std::string_view word, Colour& colour) {
  if (word.size() != 4 && word.size() != 7) return false;
  if (word[0] != '#') return false;
  int digits[6];
  for (std::size_t i = 1; i < word.size(); ++i) {
    digits[i - 1] = HexDigit(word[i]);
    if (digits[i - 1] < 0) return false;
  }
  if (word.size() == 4) {
    // Times 17 doubles a hex digit: #f80 gives 15 * 17 = 255, 8 * 17 = 136 and 0, the same as
    // #ff8800.
    colour = Colour{static_cast<uint8_t>(digits[0] * 17), static_cast<uint8_t>(digits[1] * 17),
                    static_cast<uint8_t>(digits[2] * 17)};
  } else {
    colour = Colour{static_cast<uint8_t>(digits[0] * 16 + digits[1]),
                    static_cast<uint8_t>(digits[2] * 16 + digits[3]),
                    static_cast<uint8_t>(digits[4] * 16 + digits[5])};
  }
  return true;
}

// Digits only, so no sign gets through. Three at most keep the value under 1000; leading zeros
// count towards them, so 007 is class 7 but 0007 is refused.
bool ParseClass(std::string_view word, int& classNumber) {
  if (word.empty() || word.size() > 3) return false;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value >= kClassCount) return false;
  classNumber = value;
  return true;
}

// Every character a well-formed UTF-8 sequence that is no control (C0, DEL
// or C1), as a legend can show it.
bool IsPrintableUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    uint32_t code = 0;
    const std::size_t length = street::Utf8Sequence(text, i, code);
    // C1 is tested on the decoded character, not on bytes, because 0x80 to 0x9F also occur as
    // continuation bytes: C3 80 (U+00C0) passes, C2 85 (U+0085) doesn't.
    if (length == 0 || (code >= 0x80 && code <= 0x9F)) return false;
    i += length;
  }
  return true;
}

// Admitting only digits and dots keeps out what strtod would also take: signs, exponents, hex, inf
// and nan. `width` may be overwritten even when the result is false.
bool ParseWidth(std::string_view word, double& width) {
  if (word.empty() || word.size() > 20) return false;
  for (char c : word) {
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  // strtod needs a terminated string, which a view isn't; the 20 characters allowed fit with room
  // for the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%.*s", static_cast<int>(word.size()), word.data());
  char* end = nullptr;
  width = std::strtod(text, &end);
  // The whole word must have been read: for 1.2.3 strtod stops at the second dot, and for a lone
  // dot it doesn't move at all, so both are refused.
  return end != nullptr && *end == '\0' && width > 0.0 && width <= kLineWidthMax;
}

// "CLASS = NAME": the name is the rest of the line, its outer blanks dropped.
template <typename Refuse>
void ReadNameLine(std::string_view line, const std::vector<std::string_view>& words, MapStyle& style,
                  const Refuse& refuse) {
  int classNumber = 0;
  if (!ParseClass(words[0], classNumber)) {
    refuse("class number not from 0 to " + std::to_string(kClassCount - 1));
    return;
  }
  // The class number holds only digits, so the first = is the separator and later ones belong to
  // the name: "3 = A=B" names class 3 "A=B".
  std::string_view name = line.substr(line.find('=') + 1);
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  if (name.empty()) {
    refuse("a name line is a class number, = and a name");
  } else if (name.size() > kClassNameMax) {
    refuse("class name longer than " + std::to_string(kClassNameMax) + " bytes");
  } else if (!IsPrintableUtf8(name)) {
    refuse("class name not printable UTF-8 text");
  } else {
    style.SetName(classNumber, std::string(name));
  }
}

}  // namespace

MapStyle::MapStyle() {
  for (int c = 0; c < kClassCount; ++c) {
    classes_[c] = DefaultStyle(c);
    // Must follow the line above, which replaces the whole style, label size included.
    classes_[c].labelSize = LabelSize(c);
  }
}

// Label size and name are kept. The casing is worked out afresh from the new colour, not taken
// from the palette. The mask keeps the index within 0 to 127.
void MapStyle::Set(int classNumber, Colour colour, double width) {
  ClassStyle& style = classes_[classNumber & 0x7F];
  style.colour = colour;
  style.width = width;
  // Light lines would vanish into the white ground without an outline.
  const bool light = Lightness(colour) >= 0.7;
  // The product is computed as int, so it can't overflow a byte: 255 becomes 1275 / 8 = 159.
  auto darker = [](uint8_t v) { return static_cast<uint8_t>(v * 5 / 8); };
  style.casing = light ? Colour{darker(colour.red), darker(colour.green), darker(colour.blue)} : Colour{};
  style.casingWidth = light ? kCasingWidth : 0.0;
}

void MapStyle::SetName(int classNumber, std::string name) { classes_[classNumber & 0x7F].name = std::move(name); }

MapStyle ReadStyleTable(std::string_view text, const std::string& fileName, DiagnosticList& report) {
  MapStyle style;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Steps over the newline. On a last line without one, start ends up past the size, which ends
    // the loop; a final newline adds no empty line.
    start = end + 1;
    ++lineNumber;
    // The table is UTF-8 text: a byte-order mark, at the start of the file
    // or of a file joined on, is no part of its line.
    if (line.starts_with(street::kUtf8ByteOrderMark)) line.remove_prefix(street::kUtf8ByteOrderMark.size());
    auto refuse = [&](const std::string& message) {
      report.Add(Diagnostic{fileName, lineNumber, 0, Severity::error, message, -1});
    };
    const std::vector<std::string_view> words = Words(line);
    // Only a # that opens the first word marks a comment; the # of a colour stands in the second
    // word.
    if (words.empty() || words[0][0] == '#') continue;
    // Tested before the word count, since a name may have several words: "8 = living street" has
    // four. The = must stand alone between blanks; "5=tertiary" is one word and is refused below.
    if (words.size() >= 2 && words[1] == "=") {
      ReadNameLine(line, words, style, refuse);
      continue;
    }
    if (words.size() != 3) {
      refuse("a style line is a class number, a colour and a width");
      continue;
    }
    int classNumber = 0;
    Colour colour;
    double width = 0;
    // The first failing field alone is reported, and Set runs only once all three are good, so a
    // line is never half applied.
    if (!ParseClass(words[0], classNumber)) {
      refuse("class number not from 0 to " + std::to_string(kClassCount - 1));
    } else if (!ParseColour(words[1], colour)) {
      refuse("colour not in the form #rrggbb or #rgb");
    } else if (!ParseWidth(words[2], width)) {
      refuse("line width not a number above 0 and at most " + std::to_string(kLineWidthMax));
    } else {
      style.Set(classNumber, colour, width);
    }
  }
  return style;
}

// Eight characters hold the #, six digits and the terminator. ParseColour reads the result back to
// the same colour.
std::string ColourText(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// Apart from the comment line it has only name lines, so reading it changes no colour or width,
// and class 0 stays unnamed. The view is of a string literal and stays valid throughout the
// program.
std::string_view OsmStyleTable() {
  return "# The classes of import --class-map osm, in the default colours.\n"
         "1 = motorway\n"
         "2 = trunk\n"
         "3 = primary\n"
         "4 = secondary\n"
         "5 = tertiary\n"
         "6 = unclassified\n"
         "7 = residential\n"
         "8 = living street\n"
         "9 = service\n"
         "10 = pedestrian\n"
         "11 = track\n"
         "12 = road\n"
         "13 = busway\n"
         "14 = path\n"
         "15 = other\n";
}

}  // namespace streetmap
