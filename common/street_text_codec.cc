#include "common/street_text_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/line_ends.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {

void ParseClassWord(std::string_view word, int& classNumber, int& classLetter) {
  std::size_t pos = 0;
  int32_t number = 0;
  if (ScanInt32(word, pos, number)) classNumber = number;
  // Bit k stands for the k-th letter, in lower and in upper case: seen
  // once, seen again. The text ends at a zero byte, as for CountChar.
  uint32_t lowerOnce = 0, lowerAgain = 0, upperOnce = 0, upperAgain = 0;
  for (char c : word) {
    if (c == '\0') break;
    if (c >= 'a' && c <= 'j') {
      const uint32_t bit = 1u << (c - 'a');
      lowerAgain |= lowerOnce & bit;
      lowerOnce |= bit;
    } else if (c >= 'A' && c <= 'J') {
      const uint32_t bit = 1u << (c - 'A');
      upperAgain |= upperOnce & bit;
      upperOnce |= bit;
    }
  }
  // The first letter that occurs exactly once in either case.
  const uint32_t exactlyOnce = (lowerOnce & ~lowerAgain) | (upperOnce & ~upperAgain);
  classLetter = exactlyOnce == 0 ? 0 : std::countr_zero(exactlyOnce) + 1;
}

LineError ParseStreetLine(char* line, int& classNumber, StreetLine& out) {
  out = StreetLine{};
  // A walk by pointer over the zero-terminated line: the zero byte ends
  // every word and every number, so no step tests the line's length.
  const char* at = line;
  auto offset = [line](const char* p) { return static_cast<uint16_t>(p - line); };
  int16_t coords[4];
  bool numbersAreWords = true;  // each number ends at whitespace or at the end
  StreetLineLayout& layout = out.layout;
  for (int k = 0; k < 4; ++k) {
    while (IsWhitespace(*at)) ++at;
    const char* const start = at;
    layout.coordinateStart[k] = offset(start);
    uint32_t bits = 0;
    if (!detail::ScanIntegerAt(at, bits)) return LineError::badLine;
    coords[k] = static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
    layout.coordinateEnd[k] = offset(at);
    // Nine characters or fewer hold their value in 32 bits; the test has
    // no branch, so the usual line costs nothing more.
    const bool longText = at - start > 9;
    const bool outside = bits + 32768u > 65535u;  // two's complement: -32768..32767 is 0..65535 here
    layout.coordinatesToLookAt |= static_cast<uint8_t>((longText | outside) << k);
    if (!IsWordEnd(*at)) numbersAreWords = false;
  }
  out.segment.coord1 = coords[0];
  out.segment.coord2 = coords[1];
  out.segment.coord3 = coords[2];
  out.segment.coord4 = coords[3];

  // Word 5, the class word, and the start of word 6, the name. When the
  // numbers were words 1 to 4 the walk goes on behind them; otherwise it
  // counts the words again from the start.
  int word = 5;
  if (!numbersAreWords) {
    at = line;
    word = 1;
  }
  const char* classStart = at;
  const char* classEnd = at;
  for (; word <= 5; ++word) {
    while (IsWhitespace(*at)) ++at;
    classStart = at;
    while (!IsWordEnd(*at)) ++at;
    classEnd = at;
  }
  while (IsWhitespace(*at)) ++at;
  const char* const nameStart = at;
  layout.classStart = offset(classStart);
  layout.classEnd = offset(classEnd);
  layout.nameStart = offset(nameStart);
  layout.bar = -1;

  const std::string_view classWord(classStart, static_cast<std::size_t>(classEnd - classStart));
  if (classWord.size() > kClassWordMaxLength) return LineError::classWordTooLong;
  int classLetter = 0;
  ParseClassWord(classWord, classNumber, classLetter);
  out.segment.classBits = StoreClass(0, classNumber, classLetter);

  // A single bar: the address part follows it, and the line ends before
  // the character in front of it. Word 6 of the shortened line starts where
  // it started before, or the shortened line has no word 6.
  out.address = BlankAddressRecord();
  bool nameCut = false;  // the line ends before the name's start
  char* const bar = std::strchr(line, '|');
  if (bar != nullptr && std::strchr(bar + 1, '|') == nullptr) {
    if (ParseAddressPart(bar + 1, out.address, &layout.address) != AddressPartResult::ok) {
      return LineError::addressWordTooLong;
    }
    out.hasAddressPart = true;
    layout.bar = static_cast<int16_t>(bar - line);
    if (bar > line) {
      bar[-1] = '\0';
      nameCut = bar - 1 <= nameStart;
    }
  }

  // The name runs to the end of the line or to its first CR or LF.
  const char* nameEnd = nameStart;
  if (!nameCut) {
    while (*nameEnd != '\0' && *nameEnd != '\n' && *nameEnd != '\r') ++nameEnd;
  }
  const std::string_view name(nameStart, static_cast<std::size_t>(nameEnd - nameStart));
  out.name = name;
  out.ditto = name.find(kDittoMark) != std::string_view::npos;
  if (!out.ditto && name.size() > kNameMaxLength) return LineError::nameTooLong;
  return LineError::none;
}

void FormatClassColumn(int classNumber, int classLetter, char (&column)[7]) {
  FormatInteger(classNumber & 0x7F, 5, column);
  column[5] = (classLetter >= 1 && classLetter <= 10) ? static_cast<char>('a' + classLetter - 1) : ' ';
  column[6] = '\0';
}

std::size_t FormatSegmentPart(const StreetSegment& segment, std::string_view nameOrDitto,
                              char (&out)[kStreetLineSize]) {
  // Four coordinates of at most 6 characters and the class column, each
  // with its blank, leave room for 220 characters of the name.
  char* end = out;
  for (int16_t coord : {segment.coord1, segment.coord2, segment.coord3, segment.coord4}) {
    end = FormatInteger(coord, 5, end);
    *end++ = ' ';
  }
  char column[7];
  FormatClassColumn(ClassNumber(segment.classBits), ClassLetter(segment.classBits), column);
  std::memcpy(end, column, 6);
  end += 6;
  *end++ = ' ';
  // The name ends at a zero byte, as "%s" ends it.
  const std::size_t room = sizeof out - 1 - static_cast<std::size_t>(end - out);
  std::size_t kept = nameOrDitto.size() < room ? nameOrDitto.size() : room;
  if (kept > 0) {
    const void* zero = std::memchr(nameOrDitto.data(), '\0', kept);
    if (zero != nullptr) kept = static_cast<std::size_t>(static_cast<const char*>(zero) - nameOrDitto.data());
    std::memcpy(end, nameOrDitto.data(), kept);
  }
  end += kept;
  *end = '\0';
  return static_cast<std::size_t>(end - out);
}

void StartStreetTables(SegmentTable& segments, NameTable& names) {
  segments.lastSegment = -1;
  names.lastName = -1;
}

AddLineResult StreetTablesRoom(const SegmentTable& segments, const NameTable& names) {
  if (segments.lastSegment + 1 >= kSegmentCapacity) return AddLineResult::segmentLimit;
  if (names.lastName + 1 >= kNameCapacity) return AddLineResult::nameLimit;
  return AddLineResult::taken;
}

AddLineResult AddStreetLine(const StreetLine& line, SegmentTable& segments, NameTable& names) {
  const AddLineResult room = StreetTablesRoom(segments, names);
  if (room != AddLineResult::taken) return room;
  // A table that was never started, or one filled by hand, counts from -1.
  const int index = segments.lastSegment < -1 ? 0 : segments.lastSegment + 1;
  int nameIndex = names.lastName < -1 ? -1 : names.lastName;
  if (line.ditto && nameIndex < 0) return AddLineResult::dittoWithoutName;

  StreetSegment& segment = segments.records[index];
  segment.coord1 = line.segment.coord1;
  segment.coord2 = line.segment.coord2;
  segment.coord3 = line.segment.coord3;
  segment.coord4 = line.segment.coord4;
  segment.classBits =
      StoreClass(segment.classBits, ClassNumber(line.segment.classBits), ClassLetter(line.segment.classBits));
  if (!line.ditto) {
    ++nameIndex;
    char* entry = names.entries[nameIndex];
    const std::size_t length = line.name.size() < kNameMaxLength ? line.name.size() : kNameMaxLength;
    std::memset(entry, 0, kNameEntrySize);
    std::memcpy(entry, line.name.data(), length);
    names.lastName = static_cast<int16_t>(nameIndex);
  }
  segment.nameIndex = static_cast<int16_t>(nameIndex);
  segments.lastSegment = static_cast<int16_t>(index);
  return AddLineResult::taken;
}

namespace {

StreetTextError ErrorOfLine(LineError error) {
  switch (error) {
    case LineError::none: return StreetTextError::none;
    case LineError::badLine: return StreetTextError::badLine;
    case LineError::classWordTooLong: return StreetTextError::classWordTooLong;
    case LineError::addressWordTooLong: return StreetTextError::addressWordTooLong;
    case LineError::nameTooLong: return StreetTextError::nameTooLong;
  }
  return StreetTextError::badLine;
}

}  // namespace

StreetTextResult ReadStreetText(LineReader& reader, SegmentTable& segments, NameTable& names,
                                StreetLineObserver& observer, char (&line)[kStreetLineBufferSize]) {
  StreetTextResult result{StreetTextError::none, 0, false, false};
  StartStreetTables(segments, names);
  // The counts as the limits see them: a refused line read past counts as
  // one segment and one name. Without such lines they are the tables'.
  int segmentSlots = 0;
  int nameSlots = -1;
  int classNumber = 0;
  int lineNumber = 0;
  StreetLine parsed;
  auto stop = [&](StreetTextError error) {
    result.error = error;
    result.lineNumber = lineNumber;
    return result;
  };
  auto refuse = [&](StreetTextError error) {
    ++segmentSlots;
    ++nameSlots;
    return observer.Refused(error, parsed, line, lineNumber);
  };
  for (;;) {
    if (segmentSlots >= kSegmentCapacity || nameSlots + 1 >= kNameCapacity) {
      observer.LimitReached(segmentSlots >= kSegmentCapacity, lineNumber + 1);
      break;
    }
    const LineStatus status = reader.ReadLine(line, sizeof line, LongLine::stop);
    if (status == LineStatus::readError) {
      ++lineNumber;
      return stop(StreetTextError::readError);
    }
    if (status == LineStatus::tooLong) {
      ++lineNumber;
      parsed = StreetLine{};
      if (!refuse(StreetTextError::lineTooLong)) return stop(StreetTextError::lineTooLong);
      reader.SkipLine();
      continue;
    }
    if (status == LineStatus::end || line[0] == '\0') {
      observer.Ended(status != LineStatus::end, lineNumber + 1);
      break;
    }
    ++lineNumber;

    // The line is parsed in a copy, so that a refused line is shown whole.
    char work[kStreetLineBufferSize];
    std::memcpy(work, line, sizeof work);
    const int classBefore = classNumber;
    const LineError lineError = ParseStreetLine(work, classNumber, parsed);
    if (lineError != LineError::none) {
      if (!refuse(ErrorOfLine(lineError))) return stop(ErrorOfLine(lineError));
      continue;
    }
    if (parsed.ditto && nameSlots < 0) {
      if (!refuse(StreetTextError::dittoWithoutName)) return stop(StreetTextError::dittoWithoutName);
      continue;
    }
    // After refused lines the tables may lack the name a ditto mark needs.
    const bool fits = !(parsed.ditto && names.lastName < 0);
    if (!observer.Taken(parsed, line, lineNumber, fits ? segments.lastSegment + 1 : -1, classBefore)) {
      return stop(StreetTextError::addressWriteFailed);
    }
    if (fits) AddStreetLine(parsed, segments, names);
    ++segmentSlots;
    if (!parsed.ditto) ++nameSlots;
  }
  result.limitReached = segments.lastSegment + 1 >= kSegmentCapacity;
  if (!result.limitReached && names.lastName + 1 >= kNameCapacity) {
    // A line after the last name, even a ditto line or one that would be
    // refused, is left out; a read that fails here tells nothing.
    const LineStatus status = reader.ReadLine(line, sizeof line, LongLine::stop);
    result.namesLeftOut = status == LineStatus::tooLong || (status == LineStatus::line && line[0] != '\0');
  }
  return result;
}

namespace {

// mapgen's reading: the address record of each line taken to the sink,
// the first refused line the end.
class MapgenObserver : public StreetLineObserver {
 public:
  MapgenObserver(AddressRecordSink& addresses, AddressRecord& current, bool addressFailureIsFatal)
      : addresses_(addresses), current_(current), fatal_(addressFailureIsFatal) {}

  bool Taken(const StreetLine& parsed, const char*, int, int index, int) override {
    current_ = parsed.address;
    return addresses_.Put(static_cast<int16_t>(index), current_) || !fatal_;
  }
  bool Refused(StreetTextError, const StreetLine&, const char*, int) override { return false; }

 private:
  AddressRecordSink& addresses_;
  AddressRecord& current_;
  bool fatal_;
};

}  // namespace

StreetTextResult ReadStreetLines(LineReader& reader, SegmentTable& segments, NameTable& names,
                                 AddressRecordSink& addresses, AddressRecord& current, bool addressFailureIsFatal,
                                 char (&line)[kStreetLineBufferSize]) {
  MapgenObserver observer(addresses, current, addressFailureIsFatal);
  return ReadStreetText(reader, segments, names, observer, line);
}

namespace {

constexpr char kDitto[] = {kDittoMark, '\0'};

// The longest line: four coordinates of 6 characters and the class column,
// each with its blank, a name entry with each character doubled, the
// address part, CR LF and the zero byte.
static_assert(4 * 7 + 7 + 2 * kNameEntrySize + kAddressPartSize + 3 <= kStreetLineSize);

std::string_view NameOf(const NameTable& names, int nameIndex) {
  if (nameIndex < 0 || nameIndex > names.lastName || nameIndex >= kNameCapacity) return {};
  return FieldText(names.entries[nameIndex], kNameEntrySize);
}

}  // namespace

std::size_t FormatStreetTextLine(const SegmentTable& segments, const NameTable& names, int index,
                                 const AddressRecord* address, char (&line)[kStreetLineSize]) {
  line[0] = '\0';
  if (index < 0 || index >= kSegmentCapacity) return 0;
  const StreetSegment& segment = segments.records[index];
  const bool ditto = index >= 1 && segment.nameIndex == segments.records[index - 1].nameIndex;
  const std::string_view name = ditto ? std::string_view(kDitto) : NameOf(names, segment.nameIndex);

  // The columns and the address part go straight into the line.
  std::size_t length = FormatSegmentPart(segment, name, line);
  if (address != nullptr) {
    char tail[kAddressPartSize];
    std::size_t tailLength = FormatAddressPart(*address, tail);
    std::memcpy(line + length, tail, tailLength);
    length += tailLength;
  }
  // Only a name can hold a line feed; when it does, each one becomes CR LF
  // as the line end does.
  if (name.find('\n') != std::string_view::npos) {
    char text[kStreetLineSize];
    std::memcpy(text, line, length);
    text[length++] = '\n';
    return WithCrLf(std::string_view(text, length), line, sizeof line);
  }
  line[length++] = '\r';
  line[length++] = '\n';
  line[length] = '\0';
  return length;
}

void FormatStreetText(const SegmentTable& segments, const NameTable& names, bool withAddresses,
                      std::span<const uint8_t> tail, std::string& out) {
  int count = segments.lastSegment + 1;
  if (count > kSegmentCapacity) count = kSegmentCapacity;
  char line[kStreetLineSize];
  AddressRecord record;
  for (int i = 0; i < count; ++i) {
    if (withAddresses) ReadAddressRecordAt(tail, i, record);
    const std::size_t length = FormatStreetTextLine(segments, names, i, withAddresses ? &record : nullptr, line);
    out.append(line, length);
  }
}

}  // namespace street
