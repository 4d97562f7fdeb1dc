#include "streetmap/check/street_text_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/address_record.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/line_reader.h"
#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"
#include "streetmap/check/check_text.h"

namespace streetmap {
namespace {

using street::IsWhitespace;

// mapgen's line buffer: 203 characters, the LF and the zero byte. A line
// whose 205th byte comes before its LF is refused.
constexpr std::size_t kLineKept = street::kStreetLineBufferSize - 1;

// Where a diagnostic of the current line goes.
struct Place {
  const std::string& fileName;
  DiagnosticList& report;
  int line;
  int segment;  // -1 while the line is not taken

  void Add(Severity severity, std::size_t offset, std::string message) const {
    report.Add({fileName, line, static_cast<int>(offset) + 1, severity, std::move(message), segment});
  }
  void Warn(std::size_t offset, std::string message) const { Add(Severity::warning, offset, std::move(message)); }
  void Error(std::size_t offset, std::string message) const { Add(Severity::error, offset, std::move(message)); }
};

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view Of(std::string_view text) const { return text.substr(start, end - start); }
};

// An offset past the line's last word moves back to just after it.
std::size_t WithinLine(std::string_view text, std::size_t offset) {
  std::size_t end = text.size();
  while (end > 0 && IsWhitespace(text[end - 1])) --end;
  return std::min(offset, end);
}

// Words 1 to 5 of the line and the start of word 6, the name.
void FindWords(std::string_view text, Span (&words)[5], std::size_t& nameStart) {
  std::size_t pos = 0;
  for (Span& word : words) {
    while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
    word.start = pos;
    while (pos < text.size() && !IsWhitespace(text[pos])) ++pos;
    word.end = pos;
  }
  while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
  nameStart = pos;
}

// The usual class word: one to three digits, no more than the highest
// class number, and at most one class letter. Nothing of it is lost.
bool IsPlainClassWord(std::string_view word) {
  std::size_t digits = 0;
  int value = 0;
  for (; digits < word.size() && digits < 4 && word[digits] >= '0' && word[digits] <= '9'; ++digits) {
    value = value * 10 + (word[digits] - '0');
  }
  if (digits == 0 || digits > 3 || value > street::kClassNumberMax) return false;
  if (word.size() == digits) return true;
  const char c = word[digits];
  return word.size() == digits + 1 && ((c >= 'a' && c <= 'j') || (c >= 'A' && c <= 'J'));
}

// What the class word gives and loses. `classBefore` and `classLine` are
// the class number in force and the line that set it (0: none).
// True when the word begins with a number, which sets the class from here on.
bool CheckClassWord(std::string_view text, const Span& span, int classBefore, int classLine, int letterCode,
                    const Place& at) {
  const std::string_view word = span.Of(text);
  if (IsPlainClassWord(word)) return true;
  std::size_t pos = 0, start = 0;
  auto taken = [&] {
    return "it takes class number " + std::to_string(classBefore & 0x7F) +
           (classLine > 0 ? " from line " + std::to_string(classLine) : std::string());
  };
  if (word.empty()) {
    at.Warn(WithinLine(text, span.start), "the line has no class word: " + taken());
    return false;
  }
  const bool hasNumber = FindInteger(word, pos, start);
  if (!hasNumber) {
    at.Warn(span.start, "class word " + Quoted(word) + " has no number: " + taken());
    pos = 0;
  } else {
    const int64_t value = IntegerValue(word.substr(0, pos));
    const int stored = static_cast<int>(static_cast<uint64_t>(value) & 0x7F);
    if (value > street::kClassNumberMax) {
      at.Warn(span.start, "class number " + street::VisibleValue(word.substr(0, pos)) + " is over " +
                              std::to_string(street::kClassNumberMax) + " and becomes " + std::to_string(stored));
    } else if (value < 0) {
      at.Warn(span.start, "class number " + street::VisibleValue(word.substr(0, pos)) + " is below 0 and becomes " +
                              std::to_string(stored));
    }
  }
  // The letters: one that occurs more than once in one case does not count;
  // of those that occur once, only the first in the order a A b B ... counts.
  char counting = '\0';
  if (letterCode >= 1 && letterCode <= 10) {
    const char lower = static_cast<char>('a' + letterCode - 1);
    counting = std::count(word.begin(), word.end(), lower) == 1 ? lower : static_cast<char>('A' + letterCode - 1);
  }
  std::string doubled, others;
  for (char c : word.substr(pos)) {
    if (c == counting) continue;
    const bool letter = (c >= 'a' && c <= 'j') || (c >= 'A' && c <= 'J');
    if (letter && std::count(word.begin(), word.end(), c) > 1) {
      if (doubled.find(c) == std::string::npos) doubled += c;
    } else {
      others += c;
    }
  }
  for (char c : doubled) {
    const auto times = std::count(word.begin(), word.end(), c);
    at.Warn(span.start, "class letter " + Character(c) + " occurs " +
                            (times == 2 ? std::string("twice") : std::to_string(times) + " times") + " in " +
                            Quoted(word) + " and does not count");
  }
  if (!others.empty()) {
    at.Warn(span.start, counting == '\0'
                            ? "class word " + Quoted(word) + " holds no class letter a to j that counts: " +
                                  Quoted(others) + " is ignored"
                            : "in class word " + Quoted(word) + " only " + Character(counting) + " counts: " +
                                  Quoted(others) + " is ignored");
  }
  return hasNumber;
}

// A minus sign or none and digits of a 32-bit value: a number kept as it is.
bool IsPlainNumber(std::string_view word) {
  const std::size_t sign = !word.empty() && word[0] == '-' ? 1 : 0;
  const std::size_t digits = word.size() - sign;
  if (word.size() <= sign || digits > 10) return false;
  for (std::size_t i = sign; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  // Ten digits: no more than the largest value of their sign.
  return digits < 10 || word.substr(sign) <= (sign == 1 ? "2147483648" : "2147483647");
}

// The value of a coordinate's text; one of up to six characters ("-32768")
// needs no clamp.
int64_t CoordinateValue(std::string_view number) {
  if (number.size() > 6) return IntegerValue(number);
  const bool negative = number[0] == '-';
  int64_t value = 0;
  for (std::size_t i = negative ? 1 : 0; i < number.size(); ++i) value = value * 10 + (number[i] - '0');
  return negative ? -value : value;
}

// Whether a coordinate's text (a minus sign or none, then digits) stands
// for a value outside the 16-bit range; five digits, the usual case near
// the ends of the range, are read without a loop.
bool OutsideInt16(std::string_view number) {
  const bool negative = number[0] == '-';
  const std::size_t digits = number.size() - (negative ? 1 : 0);
  if (digits < 5) return false;
  if (digits > 5) {
    const int64_t value = CoordinateValue(number);
    return value < -32768 || value > 32767;
  }
  const char* d = number.data() + (negative ? 1 : 0);
  const int value = (d[0] - '0') * 10000 + (d[1] - '0') * 1000 + (d[2] - '0') * 100 + (d[3] - '0') * 10 + (d[4] - '0');
  return value > (negative ? 32768 : 32767);
}

void CheckAddressNumber(std::string_view word, std::size_t offset, const Place& at) {
  if (word.empty() || IsPlainNumber(word)) return;
  std::size_t pos = 0, start = 0;
  if (!FindInteger(word, pos, start)) {
    at.Warn(offset, "address number " + Quoted(word) + " is not a number and becomes 0");
    return;
  }
  const int64_t value = IntegerValue(word.substr(0, pos));
  const int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  if (value != stored) {
    at.Warn(offset, "address number " + street::VisibleValue(word.substr(0, pos)) +
                        " is outside the 32-bit range and becomes " + std::to_string(stored));
  } else if (pos < word.size()) {
    at.Warn(offset, "address number " + Quoted(word) + " is cut to " + std::to_string(stored));
  }
}

// `layout` holds where the parse found the five words.
void CheckAddressPart(std::string_view part, std::size_t partOffset, const street::AddressPartLayout& layout,
                      const Place& at) {
  Span words[6];
  for (int k = 0; k < 5; ++k) words[k] = {layout.start[k], layout.end[k]};
  std::size_t pos = words[4].end;
  while (pos < part.size() && IsWhitespace(part[pos])) ++pos;
  words[5].start = pos;
  auto offset = [&](int k) { return partOffset + words[k].start; };
  for (int k = 0; k < 4; ++k) {
    const std::string_view word = words[k].Of(part);
    if (k % 2 == 0) {
      if ((layout.numbersToLookAt >> (k / 2) & 1) != 0) CheckAddressNumber(word, offset(k), at);
    } else if (word.size() > street::kSuffixSize - 1) {
      at.Warn(offset(k), "suffix " + QuotedMapText(word) + " is cut to " +
                             QuotedMapText(word.substr(0, street::kSuffixSize - 1)));
    }
  }
  const std::string_view zip = words[4].Of(part);
  const bool digits = std::all_of(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits && zip != ".") {
    at.Warn(offset(4), "zip code " + QuotedMapText(zip) + " is not a number");
  }
  if (zip.size() > street::kZipCodeSize - 1) {
    at.Warn(offset(4), "zip code " + QuotedMapText(zip) + " is cut to " +
                           QuotedMapText(zip.substr(0, street::kZipCodeSize - 1)));
  }
  if (words[5].start < part.size()) {
    std::string_view rest = part.substr(words[5].start);
    while (!rest.empty() && IsWhitespace(rest.back())) rest.remove_suffix(1);
    at.Warn(offset(5), "text after the zip code is ignored: " + QuotedMapText(rest));
  }
}

// The error for a refused line, at the place of the fault.
void ReportRefusal(street::StreetTextError error, std::string_view text, const Place& at) {
  Span words[5];
  std::size_t nameStart = 0;
  FindWords(text, words, nameStart);
  switch (error) {
    case street::StreetTextError::badLine: {
      if (std::all_of(text.begin(), text.end(), IsWhitespace)) {
        at.Error(0, "empty line: a line begins with four integers");
        return;
      }
      std::size_t pos = 0, start = 0;
      int found = 0;
      while (found < 4 && FindInteger(text, pos, start)) ++found;
      at.Error(WithinLine(text, start), "line does not begin with four integers");
      return;
    }
    case street::StreetTextError::classWordTooLong:
      at.Error(words[4].start,
               "class word longer than " + std::to_string(street::kClassWordMaxLength) + " characters");
      return;
    case street::StreetTextError::addressWordTooLong: {
      const std::size_t bar = text.find('|');
      std::size_t pos = bar + 1, start = pos;
      for (int k = 0; k < 5; ++k) {
        while (pos < text.size() && IsWhitespace(text[pos])) ++pos;
        start = pos;
        while (pos < text.size() && !IsWhitespace(text[pos])) ++pos;
        if (pos - start > street::kAddressWordMaxLength) break;
      }
      at.Error(start, "address word longer than " + std::to_string(street::kAddressWordMaxLength) + " characters");
      return;
    }
    case street::StreetTextError::nameTooLong:
      at.Error(nameStart, "street name longer than " + std::to_string(street::kNameMaxLength) + " characters");
      return;
    default:
      return;
  }
}

// The warnings of a line that mapgen takes. `text` is the line as mapgen
// sees it (up to a zero byte), `parsed` what it reads from it. Gives the
// columns of the line's parts, and whether its class word sets the class.
bool CheckTakenLine(std::string_view text, const street::StreetLine& parsed, int classBefore, int classLine,
                    const Place& at, SegmentColumns& columns) {
  // The parts where the parse found them.
  const street::StreetLineLayout& layout = parsed.layout;
  for (int k = 0; k < 4; ++k) {
    const std::size_t start = layout.coordinateStart[k];
    const std::size_t pos = layout.coordinateEnd[k];
    columns.coordinate[k] = static_cast<uint8_t>(start + 1);
    if ((layout.coordinatesToLookAt >> k & 1) != 0 && OutsideInt16(text.substr(start, pos - start))) {
      const int16_t stored = Low16(CoordinateValue(text.substr(start, pos - start)));
      at.Warn(start, "coordinate " + street::VisibleValue(text.substr(start, pos - start)) +
                         " is outside " + Int16Range() + " and becomes " + std::to_string(stored));
    }
    if (pos < text.size() && !IsWhitespace(text[pos])) {
      at.Warn(pos, "coordinate " + std::to_string(k + 1) + " is followed by " + Character(text[pos]) +
                       ": the class word and the name are counted by words from the line's start");
    }
  }

  const std::size_t nameStart = layout.nameStart;
  columns.name = static_cast<uint8_t>(nameStart + 1);
  const Span classWord{layout.classStart, layout.classEnd};
  const bool classSet =
      CheckClassWord(text, classWord, classBefore, classLine, street::ClassLetter(parsed.segment.classBits), at);

  // A single bar is the parse's; otherwise there is none, or there are more.
  std::size_t bars = 1;
  std::size_t bar = layout.bar >= 0 ? static_cast<std::size_t>(layout.bar) : text.find('|');
  if (layout.bar < 0) {
    bars = bar == std::string_view::npos ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'));
  }
  std::size_t nameEnd = text.size();
  if (bars == 1) {
    if (bar > 0) {
      nameEnd = bar - 1;
      if (!IsWhitespace(text[bar - 1])) {
        at.Warn(bar - 1, "the character " + Character(text[bar - 1]) +
                             " before the bar is dropped: a blank belongs between the name and the bar");
      }
    }
    CheckAddressPart(text.substr(bar + 1), bar + 1, layout.address, at);
    columns.address = static_cast<uint8_t>(bar + 1 + layout.address.start[0] + 1);
    columns.zipCode = static_cast<uint8_t>(bar + 1 + layout.address.start[4] + 1);
  } else if (bars > 1) {
    at.Warn(bar, "the line holds " + std::to_string(bars) +
                     " bars: it has no address part, and the bars belong to the street name");
  }

  // The name ends at its first CR or LF; what stands behind a CR inside
  // the line is lost.
  if (nameStart < nameEnd) {
    const std::size_t cut = nameStart + parsed.name.size();
    std::string_view rest = text.substr(cut, nameEnd > cut ? nameEnd - cut : 0);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    if (!rest.empty() && rest[0] == '\r') {
      at.Warn(cut, "the street name ends at a carriage return: " + QuotedMapText(rest.substr(1)) + " is dropped");
    }
  }
  if (parsed.ditto) {
    std::string_view name = parsed.name;
    while (!name.empty() && IsWhitespace(name.back())) name.remove_suffix(1);
    if (name != "\"") {
      at.Warn(nameStart + parsed.name.find(street::kDittoMark),
              "street name " + QuotedMapText(parsed.name) +
                  " holds a double quote and is read as a ditto mark: the segment takes the name of the line before");
    }
  }
  return classSet;
}

// The lines from `pos` on: LF-ended ones and the bytes after the last LF.
int LinesFrom(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const std::string_view rest = text.substr(pos);
  const auto ends = std::count(rest.begin(), rest.end(), '\n');
  return static_cast<int>(ends) + (rest.back() == '\n' ? 0 : 1);
}

std::string LinesNotConverted(int count) {
  return count == 1 ? "1 line is not converted" : std::to_string(count) + " lines are not converted";
}

}  // namespace

namespace {

// The checks of each line as the one reading hands it on: the errors of
// refused lines, the warnings of taken ones, the map's address records,
// line numbers and columns, and the lines past the end of the reading.
class LineChecker : public street::StreetLineObserver {
 public:
  LineChecker(std::string_view text, const street::LineReader& reader, const std::string& fileName, StreetMap& map,
              std::vector<SegmentColumns>& columns, DiagnosticList& report, LimitCut cut)
      : text_(text), reader_(reader), fileName_(fileName), map_(map), columns_(columns), report_(report), cut_(cut) {}

  bool Taken(const street::StreetLine& parsed, const char* line, int lineNumber, int index,
             int classBefore) override {
    const std::string_view visible = Visible(line, lineNumber);
    const Place taken{fileName_, report_, lineNumber, index};
    SegmentColumns place{};
    if (CheckTakenLine(visible, parsed, classBefore, classLine_, taken, place)) classLine_ = lineNumber;
    if (index < 0) return true;
    map_.addresses.push_back(parsed.address);
    map_.lineNumbers.push_back(lineNumber);
    columns_.push_back(place);
    return true;
  }

  bool Refused(street::StreetTextError error, const street::StreetLine& parsed, const char* line,
               int lineNumber) override {
    const Place at{fileName_, report_, lineNumber, -1};
    if (error == street::StreetTextError::lineTooLong) {
      at.Error(kLineKept - 1, "line longer than " + std::to_string(street::kStreetLineMaxLength) + " characters");
      return true;
    }
    const std::string_view visible = Visible(line, lineNumber);
    if (error == street::StreetTextError::dittoWithoutName) {
      at.Error(parsed.layout.nameStart, "ditto mark without an earlier street name");
    } else if (error == street::StreetTextError::badLine && lineNumber == 1 &&
               visible.starts_with(street::kUtf8ByteOrderMark)) {
      at.Error(0, "the file begins with a UTF-8 byte-order mark, which mapgen reads as part of the first line: "
                  "save the file without it");
    } else {
      ReportRefusal(error, visible, at);
    }
    return true;
  }

  void Ended(bool zeroByte, int lineNumber) override {
    const Place at{fileName_, report_, lineNumber, -1};
    if (zeroByte) {
      at.Warn(0, "a line that begins with a zero byte ends the reading: " +
                     LinesNotConverted(1 + LinesFrom(text_, Offset(reader_.Offset()))) + " from this one on");
      return;
    }
    // The bytes after the last LF are no line for mapgen.
    const std::string_view rest = text_.substr(Offset(reader_.LineStart()));
    const bool holdsText =
        std::any_of(rest.begin(), rest.end(), [](char c) { return !IsWhitespace(c) && c != '\0' && c != '\x1a'; });
    if (holdsText) at.Warn(0, "the last line has no line end and is not converted");
  }

  void LimitReached(bool segments, int lineNumber) override {
    const int dropped = LinesFrom(text_, Offset(reader_.Offset()));
    if (dropped == 0) return;
    const std::string limit =
        "the reading ends at the " +
        (segments ? std::to_string(street::kSegmentCapacity) + "-segment" : std::to_string(street::kNameCapacity) + "-name") +
        " limit: ";
    if (cut_ == LimitCut::take) {
      report_.Add({fileName_, lineNumber, 1, Severity::warning,
                   limit + LinesNotConverted(dropped) + " from this one on", -1});
    } else {
      report_.Add({fileName_, lineNumber, 1, Severity::error,
                   limit + (dropped == 1 ? "1 line" : std::to_string(dropped) + " lines") +
                       " would not be converted from this one on: split the map, or build it with "
                       "--truncate to leave them out",
                   -1});
    }
  }

 private:
  static std::size_t Offset(int64_t offset) { return static_cast<std::size_t>(offset); }

  // The line as mapgen sees it, up to its first zero byte; a zero byte
  // before the line's end is a warning, before anything else of the line.
  std::string_view Visible(const char* line, int lineNumber) const {
    const std::string_view visible(line);
    const std::size_t length = Offset(reader_.Offset() - reader_.LineStart());
    if (visible.size() < length) {
      Place{fileName_, report_, lineNumber, -1}.Warn(visible.size(),
                                                     "the line holds a zero byte: the rest of the line is ignored");
    }
    return visible;
  }

  std::string_view text_;
  const street::LineReader& reader_;
  const std::string& fileName_;
  StreetMap& map_;
  std::vector<SegmentColumns>& columns_;
  DiagnosticList& report_;
  LimitCut cut_;
  int classLine_ = 0;  // the line that set the class number in force (0: none)
};

}  // namespace

void CheckStreetText(std::string_view text, const std::string& fileName, StreetMap& map,
                     std::vector<SegmentColumns>& columns, DiagnosticList& report, LimitCut cut) {
  // The lines, up to the limit: the room the map's lists take.
  std::size_t lines = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos && lines < street::kSegmentCapacity;
       at = text.find('\n', at + 1)) {
    ++lines;
  }
  map.addresses.reserve(lines);
  map.lineNumbers.reserve(lines);
  columns.reserve(lines);

  street::LineReader reader({});
  reader.AttachMemory(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  LineChecker checker(text, reader, fileName, map, columns, report, cut);
  char line[street::kStreetLineBufferSize];
  street::ReadStreetText(reader, *map.segments, *map.names, checker, line);
}

}  // namespace streetmap
