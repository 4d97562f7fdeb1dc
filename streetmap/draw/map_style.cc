/*
 * Gives each class number a colour, a line width and a label size, first from a computed palette
 * and then from a style table laid over it. The constructor fills the whole class array, so a
 * class has a look before a table is read. ReadStyleTable starts from that default, cuts the text
 * into lines and words, and hands the three words of a line to one parser each; only a line that
 * passes all three changes the style. Refused lines go to the diagnostic list and reading goes on,
 * so one pass reports on the whole table.
 */
#include "streetmap/draw/map_style.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_utils.h"

namespace streetmap {
namespace {

constexpr int kLineWidthMax = 50;  // pixels

// Expects a hue from 0 to below 360 degrees, and saturation and value from 0 to 1. Hue 0,
// saturation 0.85 and value 0.80 give c = 0.68 and m = 0.12, so red is 0.80 * 255 = 204 and the
// other two round to 31.
Colour FromHsv(double hue, double saturation, double value) {
  const double c = value * saturation;
  const double h = hue / 60.0;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  if (h < 1) { r = c; g = x; }
  else if (h < 2) { r = x; g = c; }
  else if (h < 3) { g = c; b = x; }
  else if (h < 4) { g = x; b = c; }
  else if (h < 5) { r = x; b = c; }
  else { r = c; b = x; }
  const double m = value - c;
  auto byte = [m](double v) { return static_cast<uint8_t>(std::lround((v + m) * 255.0)); };
  return Colour{byte(r), byte(g), byte(b)};
}

// Neighbouring classes are a golden angle apart on the colour wheel and
// alternate in brightness; the magentas of the fault marks are left out.
Colour PaletteColour(int classNumber) {
  double hue = std::fmod(classNumber * 137.50776, 360.0);
  // Class 2 falls at 275.02 degrees and moves to 335.02. A hue above 300 passes 360 when moved,
  // hence the second fmod, which brings it back into the range FromHsv expects.
  if (hue > 275.0 && hue < 325.0) hue = std::fmod(hue + 60.0, 360.0);
  const double value = classNumber % 2 == 0 ? 0.80 : 0.55;
  return FromHsv(hue, 0.85, value);
}

double DefaultWidth(int classNumber) {
  if (classNumber < 4) return 5.0;
  if (classNumber < 8) return 4.0;
  if (classNumber < 16) return 3.0;
  if (classNumber < 32) return 2.0;
  return 1.5;
}

double LabelSize(int classNumber) {
  if (classNumber < 4) return 15.0;
  if (classNumber < 8) return 13.0;
  if (classNumber < 16) return 12.0;
  if (classNumber < 32) return 11.0;
  return 10.0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }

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

bool ParseColour(std::string_view word, Colour& colour) {
  // The length test comes first: it makes word[0] valid and keeps the digits within the array of
  // six.
  if (word.size() != 4 && word.size() != 7) return false;
  if (word[0] != '#') return false;
  int digits[6];
  for (std::size_t i = 1; i < word.size(); ++i) {
    digits[i - 1] = HexDigit(word[i]);
    if (digits[i - 1] < 0) return false;
  }
  if (word.size() == 4) {
    // Times 17 doubles a hex digit: #f80 gives 255, 136, 0, the same as #ff8800.
    colour = Colour{static_cast<uint8_t>(digits[0] * 17), static_cast<uint8_t>(digits[1] * 17),
                    static_cast<uint8_t>(digits[2] * 17)};
  } else {
    colour = Colour{static_cast<uint8_t>(digits[0] * 16 + digits[1]),
                    static_cast<uint8_t>(digits[2] * 16 + digits[3]),
                    static_cast<uint8_t>(digits[4] * 16 + digits[5])};
  }
  return true;
}

bool ParseClass(std::string_view word, int& classNumber) {
  // Three digits at most keep the sum below 1000, so it cannot overflow; leading zeros pass, and
  // 007 is class 7.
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

bool ParseWidth(std::string_view word, double& width) {
  if (word.empty() || word.size() > 20) return false;
  for (char c : word) {
    // strtod would also take signs, exponents, hex, "inf" and "nan"; letting only digits and dots
    // through rules these out. The limit of 20 characters leaves room for the terminator in
    // `text`.
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%.*s", static_cast<int>(word.size()), word.data());
  char* end = nullptr;
  width = std::strtod(text, &end);
  // A word such as 1.2.3 stops strtod at the second dot, and a lone dot converts nothing; in both
  // cases `end` is not at the terminator.
  return end != nullptr && *end == '\0' && width > 0.0 && width <= kLineWidthMax;
}

}  // namespace

MapStyle::MapStyle() {
  for (int c = 0; c < kClassCount; ++c) {
    classes_[c] = ClassStyle{PaletteColour(c), DefaultWidth(c), LabelSize(c)};
  }
}

void MapStyle::Set(int classNumber, Colour colour, double width) {
  ClassStyle& style = classes_[classNumber & 0x7F];
  style.colour = colour;
  style.width = width;
}

MapStyle ReadStyleTable(std::string_view text, const std::string& fileName, DiagnosticList& report) {
  MapStyle style;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a line feed this is one past the size, which ends the loop.
    start = end + 1;
    ++lineNumber;
    // The table is UTF-8 text: a byte-order mark, at the start of the file
    // or of a file joined on, is no part of its line.
    if (line.starts_with(street::kUtf8ByteOrderMark)) line.remove_prefix(street::kUtf8ByteOrderMark.size());
    auto refuse = [&](const std::string& message) {
      report.Add(Diagnostic{fileName, lineNumber, 0, Severity::error, message, -1});
    };
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    if (words.size() != 3) {
      refuse("a style line is a class number, a colour and a width");
      continue;
    }
    int classNumber = 0;
    Colour colour;
    double width = 0;
    if (!ParseClass(words[0], classNumber)) {
      refuse("class number not from 0 to " + std::to_string(kClassCount - 1));
    } else if (!ParseColour(words[1], colour)) {
      refuse("colour not in the form #rrggbb or #rgb");
    } else if (!ParseWidth(words[2], width)) {
      refuse("line width not a number above 0 and at most " + std::to_string(kLineWidthMax));
    } else {
      // A later line for the same class replaces an earlier one.
      style.Set(classNumber, colour, width);
    }
  }
  return style;
}

std::string ColourText(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

}  // namespace streetmap
