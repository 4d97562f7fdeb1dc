#include "common/street_text_codec.h"

#include <cstdio>
#include <cstring>

#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {

void ParseClassWord(std::string_view word, int& classNumber, int& classLetter) {
  std::size_t pos = 0;
  int32_t number = 0;
  if (ScanInt32(word, pos, number)) classNumber = number;
  classLetter = 0;
  for (int letter = 0; letter < 10; ++letter) {
    if (CountChar(word, static_cast<char>('a' + letter)) == 1 ||
        CountChar(word, static_cast<char>('A' + letter)) == 1) {
      classLetter = letter + 1;
      return;
    }
  }
}

LineError ParseStreetLine(char* line, int& classNumber, StreetLine& out) {
  out = StreetLine{};
  std::string_view text(line);
  std::size_t pos = 0;
  int16_t coords[4];
  for (int16_t& coord : coords) {
    if (!ScanInt16(text, pos, coord)) return LineError::badLine;
  }
  out.segment.coord1 = coords[0];
  out.segment.coord2 = coords[1];
  out.segment.coord3 = coords[2];
  out.segment.coord4 = coords[3];

  std::string_view classWord = GetWord(text, 5, false);
  if (classWord.size() > kClassWordMaxLength) return LineError::classWordTooLong;
  int classLetter = 0;
  ParseClassWord(classWord, classNumber, classLetter);
  out.segment.classBits = StoreClass(0, classNumber, classLetter);

  out.address = BlankAddressRecord();
  if (CountChar(text, '|') == 1) {
    std::size_t bar = text.find('|');
    if (ParseAddressPart(text.substr(bar + 1), out.address) != AddressPartResult::ok) {
      return LineError::addressWordTooLong;
    }
    out.hasAddressPart = true;
    if (bar > 0) line[bar - 1] = '\0';
    text = std::string_view(line);
  }

  std::string_view name = GetWord(text, 6, true);
  std::size_t end = name.find_first_of("\n\r");
  if (end != std::string_view::npos) name = name.substr(0, end);
  out.name = name;
  out.ditto = CountChar(name, kDittoMark) > 0;
  if (!out.ditto && name.size() > kNameMaxLength) return LineError::nameTooLong;
  return LineError::none;
}

void FormatClassColumn(int classNumber, int classLetter, char (&column)[7]) {
  std::snprintf(column, sizeof column, "%5d", classNumber & 0x7F);
  column[5] = (classLetter >= 1 && classLetter <= 10) ? static_cast<char>('a' + classLetter - 1) : ' ';
  column[6] = '\0';
}

std::size_t FormatSegmentPart(const StreetSegment& segment, std::string_view nameOrDitto,
                              char (&out)[kStreetLineSize]) {
  char column[7];
  FormatClassColumn(ClassNumber(segment.classBits), ClassLetter(segment.classBits), column);
  int length = std::snprintf(out, sizeof out, "%5d %5d %5d %5d %5s %.*s", segment.coord1,
                             segment.coord2, segment.coord3, segment.coord4, column,
                             static_cast<int>(nameOrDitto.size()), nameOrDitto.data());
  if (length < 0) return 0;
  return static_cast<std::size_t>(length) < sizeof out ? static_cast<std::size_t>(length)
                                                       : sizeof out - 1;
}

}  // namespace street
