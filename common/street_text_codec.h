#pragma once

#include <cstddef>
#include <string_view>

#include "common/address_record.h"
#include "common/street_tables.h"

namespace street {

inline constexpr int kStreetLineMaxLength = 203;  // before the LF, a CR included
inline constexpr int kClassWordMaxLength = 119;
inline constexpr char kDittoMark = '"';

// The class word: an integer at its start sets the class number (otherwise
// it keeps its value); the first of a, A, b, B ... j, J that occurs exactly
// once gives the letter code 1 to 10, none gives 0.
void ParseClassWord(std::string_view word, int& classNumber, int& classLetter);

enum class LineError { none, badLine, classWordTooLong, addressWordTooLong, nameTooLong };

// What one street text line holds. `name` points into the line.
struct StreetLine {
  StreetSegment segment;  // coordinates and classBits; nameIndex is not set
  bool hasAddressPart;
  AddressRecord address;  // the blank record when there is no address part
  std::string_view name;
  bool ditto;
};

// Reads one line, given as a zero-terminated text with its line end. The
// line is cut before the character in front of a single bar. `classNumber`
// carries the class number from the line before.
LineError ParseStreetLine(char* line, int& classNumber, StreetLine& out);

// The class number in five columns, then the letter a to j, or a blank for
// no letter and for codes above 10.
void FormatClassColumn(int classNumber, int classLetter, char (&column)[7]);

// One line as the street text writer puts it, without its line end:
// "%5d %5d %5d %5d %5s %s" with the name, or the ditto mark alone.
inline constexpr int kStreetLineSize = 256;
std::size_t FormatSegmentPart(const StreetSegment& segment, std::string_view nameOrDitto,
                              char (&out)[kStreetLineSize]);

}  // namespace street
