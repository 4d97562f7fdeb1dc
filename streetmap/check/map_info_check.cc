/*
 * Tells a map's author what mapgen will make of the map information text. CheckMapInfo first
 * parses the text with the shared parser, then cuts it into lines again and compares each with the
 * value the parser got from it, warning where something was lost, cut or rounded. Last it tries to
 * format the parameter block, the one step that reports an error instead of a warning. The parsed
 * values are returned whatever was found.
 */
#include "streetmap/check/map_info_check.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"
#include "streetmap/check/check_text.h"

namespace streetmap {
namespace {

using street::IsWhitespace;

// mapgen's line buffer: 198 characters, the LF and the zero byte.
constexpr std::size_t kLineKept = street::kMapInfoReadLineSize - 1;

// Indexed by the line number counted from 0; CheckRealLine gets it counted from 1 and subtracts 1.
const char* const kFields[] = {"the title", "the mileage scale", "the boundaries", "the travel cost",
                               "the mileage", "the speeds"};

// What a line shows of itself in a message: without its line end.
std::string Shown(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return Quoted(line);
}

// Holds references, so it must not outlive the file name or the list; CheckMapInfo makes one for
// each line. Warn takes an offset in bytes from 0 and reports it as a column from 1.
struct Place {
  const std::string& fileName;
  DiagnosticList& report;
  int line;
  void Warn(std::size_t offset, std::string message) const {
    report.Add({fileName, line, static_cast<int>(offset) + 1, Severity::warning, std::move(message), -1});
  }
};

// A real at the start of the line, as the decimal conversion reads it:
// only blanks and tabs before it.
bool BeginsWithReal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // Any other whitespace, such as the line end of a blank line, means there is no number.
  if (at < text.size() && IsWhitespace(text[at])) return false;
  double value = 0;
  return street::ScanReal(text, at, value);
}

// `value` is what the parser made of the line, so the message shows what the map will really get.
void CheckRealLine(std::string_view text, int line, double value, const Place& at) {
  if (BeginsWithReal(text)) return;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.2f", value);
  at.Warn(0, std::string(kFields[line - 1]) + " line does not begin with a number: " + Shown(text) + " gives " +
                 shown);
}

// The street file keeps each real with six decimals ("%lf"): a value with
// more comes back rounded.
void CheckSixDecimals(const char* field, double value, const Place& at) {
  // Infinities and NaN have no decimals to lose; the trial formatting at the end of CheckMapInfo
  // deals with values that cannot be stored.
  if (!std::isfinite(value)) return;
  // Room for the largest double, which "%f" writes with 309 digits before the point.
  char kept[400];
  std::snprintf(kept, sizeof kept, "%f", value);
  // Reading the stored text back is the test: 0.5 returns unchanged from "0.500000", but 0.1234567
  // becomes "0.123457" and is reported.
  if (std::strtod(kept, nullptr) == value) return;
  char given[32];
  std::snprintf(given, sizeof given, "%.15g", value);
  at.Warn(0, std::string(field) + " " + given + " is stored with six decimals: " + kept);
}

void CheckBoundaries(std::string_view text, const Place& at) {
  std::size_t pos = 0;
  int found = 0;
  for (; found < 2; ++found) {
    std::size_t start = 0;
    if (!FindInteger(text, pos, start)) break;
    const int64_t value = IntegerValue(text.substr(start, pos - start));
    if (value < -32768 || value > 32767) {
      // For example, 40000 keeps its low 16 bits and becomes 40000 - 65536 = -25536.
      at.Warn(start, "boundary " + street::VisibleValue(text.substr(start, pos - start)) +
                         " is outside " + Int16Range() + " and becomes " + std::to_string(Low16(value)));
    }
  }
  if (found < 2) {
    // A failed search leaves `pos` alone, so the column is the one just after the last number
    // found, or 1 when there was none.
    at.Warn(pos, "the boundaries line holds " + std::to_string(found) + " of its 2 numbers: " +
                     (found == 0 ? "both boundaries become 0" : "the second boundary becomes 0"));
  }
}

void CheckSpeeds(std::string_view text, const Place& at) {
  std::size_t pos = 0;
  int found = 0;
  double value = 0;
  std::size_t lastEnd = 0;
  while (found < 3 && street::ScanReal(text, pos, value)) {
    ++found;
    // Kept apart from `pos`, which goes on over whitespace: for "55 40" and a line feed the
    // warning stands at column 6, right after the 40.
    lastEnd = pos;
    street::SkipWhitespace(text, pos);
  }
  if (found < 3) {
    at.Warn(lastEnd, "the speeds line holds " + std::to_string(found) + " of its 3 numbers: " +
                     (found == 2 ? "the last speed becomes 0" : "the missing speeds become 0"));
  }
}

}  // namespace

street::MapInfo CheckMapInfo(std::string_view text, const std::string& fileName, DiagnosticList& report) {
  const street::MapInfo info = street::ParseMapInfoText(
      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));

  // The lines as the reader hands them out: each up to its LF, at most 199
  // bytes of it kept, ended at a zero byte.
  std::size_t pos = 0;
  int line = 0;
  // `line` outlives the loop: it reaches the full count only when each expected line had its line
  // feed.
  for (; line < street::kMapInfoLineCount; ++line) {
    const std::size_t lineFeed = text.find('\n', pos);
    const Place at{fileName, report, line + 1};
    if (lineFeed == std::string_view::npos) {
      std::string lost;
      // The title is not a parameter and has its own wording below, so the list starts at index 1
      // at the earliest. A file that ends after three lines gives "the travel cost, the mileage,
      // the speeds become 0".
      for (int k = std::max(line, 1); k < street::kMapInfoLineCount; ++k) {
        lost += std::string(k > std::max(line, 1) ? ", " : "") + kFields[k];
      }
      lost = line == 0 ? "the title is empty and the parameters are 0" : lost + " become 0";
      const std::string_view rest = text.substr(pos);
      // Whitespace and 0x1A bytes alone do not count as a line, so the message then says that the
      // file ends.
      const bool fragment = std::any_of(rest.begin(), rest.end(), [](char c) { return !IsWhitespace(c) && c != '\x1a'; });
      at.Warn(0, (fragment ? "line " + std::to_string(line + 1) + " has no line end and is not read: "
                           : "the file ends before line " + std::to_string(line + 1) + ": ") +
                     lost);
      break;
    }
    std::string_view raw = text.substr(pos, std::min(lineFeed + 1 - pos, kLineKept));
    raw = raw.substr(0, raw.find('\0'));
    // Moves past the whole line even when only its beginning was kept, so the tail of a long line
    // is not taken for the next one.
    pos = lineFeed + 1;
    switch (line) {
      case 0: {
        const std::string_view title = raw.substr(0, raw.find_first_of("\r\n"));
        if (title.starts_with(street::kUtf8ByteOrderMark)) {
          at.Warn(0, "the file begins with a UTF-8 byte-order mark: its three bytes are kept at the start of "
                     "the title");
        }
        if (title.size() > street::kTitleMaxStored) {
          const std::string kept = std::to_string(street::kTitleMaxStored);
          // The offset equals the stored length, so the column points at the first character that
          // is dropped.
          at.Warn(street::kTitleMaxStored,
                  "the title is longer than " + kept + " characters: it is cut to its first " + kept);
        }
        break;
      }
      case 1:
        CheckRealLine(raw, 2, info.mileageScale, at);
        CheckSixDecimals("the mileage scale", info.mileageScale, at);
        break;
      case 2: CheckBoundaries(raw, at); break;
      case 3:
        CheckRealLine(raw, 4, info.travelCost, at);
        CheckSixDecimals("the travel cost", info.travelCost, at);
        break;
      case 4:
        CheckRealLine(raw, 5, info.mileage, at);
        CheckSixDecimals("the mileage", info.mileage, at);
        break;
      case 5:
        CheckSpeeds(raw, at);
        for (double speed : {info.speedHighway, info.speedSurface, info.speedOther}) {
          CheckSixDecimals("the speed", speed, at);
        }
        break;
    }
  }
  if (line == street::kMapInfoLineCount) {
    const std::string_view rest = text.substr(pos);
    // Blank lines at the end pass silently; for other text one warning, placed on the first line
    // after the sixth, stands for all of it.
    if (std::any_of(rest.begin(), rest.end(), [](char c) { return !IsWhitespace(c) && c != '\x1a'; })) {
      report.Add({fileName, line + 1, 1, Severity::warning, "the lines after the sixth are ignored", -1});
    }
  }

  // Only a trial: the block is thrown away, and what counts is whether the values fit.
  // WriteStreetFile ends the program with a like message when it cannot encode them, hence an
  // error here.
  uint8_t block[street::kBlockSize] = {};
  if (!street::FormatParameterBlock(info, block)) {
    report.Add({fileName, 0, 0, Severity::error,
                "map parameters cannot be stored: a value is not a number or its text is too long", -1});
  }
  return info;
}

}  // namespace streetmap
