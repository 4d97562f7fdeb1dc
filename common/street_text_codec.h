// The street text: one line per segment, parsed into the tables and
// formatted from them. Pure code over texts and tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/line_reader.h"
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

// Where the parts of a line stand, as offsets into it (a line of the
// reading's buffer), so that a check of the line need not find them again.
struct StreetLineLayout {
  uint16_t coordinateStart[4];  // each number's sign or first digit
  uint16_t coordinateEnd[4];    // just after its last digit
  // Bit k set: coordinate k + 1 may lie outside the 16-bit range (it does,
  // or its text is too long to tell from 32 bits); clear: it lies within.
  uint8_t coordinatesToLookAt;
  uint16_t classStart, classEnd;
  uint16_t nameStart;
  int16_t bar;  // the single bar, -1 for none (none, or more than one)
  AddressPartLayout address;  // behind the single bar, from the character after it
};

// What one street text line holds. `name` points into the line.
struct StreetLine {
  StreetSegment segment;  // coordinates and classBits; nameIndex is not set
  bool hasAddressPart;
  AddressRecord address;  // the blank record when there is no address part
  std::string_view name;
  bool ditto;
  // As far as the line was read: the coordinates found, and the class
  // word, the name and the bar once all four were.
  StreetLineLayout layout;
};

// Reads one line, given as a zero-terminated text with its line end. The
// line is cut before the character in front of a single bar. `classNumber`
// carries the class number from the line before.
LineError ParseStreetLine(char* line, int& classNumber, StreetLine& out);

// The reading side: the line buffer, 203 characters, the LF and the zero byte.
inline constexpr int kStreetLineBufferSize = kStreetLineMaxLength + 2;

enum class AddLineResult {
  taken,
  dittoWithoutName,  // a ditto mark before any name: refused, the tables unchanged
  segmentLimit,      // the segment table is full (4001 records): not taken
  nameLimit,         // the name table is full (1501 entries): not taken
};

// Empty tables: lastSegment and lastName -1. The records and entries keep
// their bytes (AddStreetLine sets what it uses).
void StartStreetTables(SegmentTable& segments, NameTable& names);

// Whether the tables can take one more line: taken when they can, else
// segmentLimit or nameLimit, in that order. mapgen asks before it reads
// each line and stops reading at a full table without reading on.
AddLineResult StreetTablesRoom(const SegmentTable& segments, const NameTable& names);

// Adds a parsed line as record lastSegment + 1, as mapgen does: the four
// coordinates, the class number and letter code into bits 0-6 and 8-11
// of the record's classBits (its other bits stay as they are), and the
// name as a new entry lastName + 1 (zero-filled), or, for a ditto mark,
// no entry and the nameIndex of the last entry. The address part is not
// stored: it is the caller's (record lastSegment after taken).
AddLineResult AddStreetLine(const StreetLine& line, SegmentTable& segments, NameTable& names);

enum class StreetTextError {
  none,
  badLine,             // no four integers at the start
  lineTooLong,         // more than 203 characters before the LF
  classWordTooLong,
  addressWordTooLong,
  nameTooLong,
  dittoWithoutName,    // a ditto mark before any name
  readError,
  addressWriteFailed,  // only when address failures are fatal
};

struct StreetTextResult {
  StreetTextError error;
  int lineNumber;     // of the refused line
  bool limitReached;  // 4001 segments taken
  bool namesLeftOut;  // 1501 names taken and a line after the last one left out
};

// What a reading of a street text does beside filling the tables, told of
// each line by ReadStreetText as it reads it. `line` is the line as read,
// zero-terminated, its line end included; `lineNumber` counts from 1.
class StreetLineObserver {
 public:
  virtual ~StreetLineObserver() = default;
  // A line the tables take as segment `index`, or -1 for a ditto line
  // after refused lines only (the tables hold no name for it, and it is
  // left out). `classBefore` is the class number in force before it.
  // False stops the reading (addressWriteFailed).
  virtual bool Taken(const StreetLine& parsed, const char* line, int lineNumber, int index, int classBefore) = 0;
  // A refused line (`parsed` as far as it was read; nothing for a line
  // too long). True reads on past it: it counts as one segment and one
  // name towards the limits, as it would once mended.
  virtual bool Refused(StreetTextError error, const StreetLine& parsed, const char* line, int lineNumber) = 0;
  // The reading ends: at the end of the text, or (`zeroByte`) at a line
  // that begins with a zero byte, line `lineNumber`.
  virtual void Ended(bool /*zeroByte*/, int /*lineNumber*/) {}
  // The reading ends at a limit (`segments`: 4001 segments, else 1501
  // names) before line `lineNumber`, if the text has one.
  virtual void LimitReached(bool /*segments*/, int /*lineNumber*/) {}
};

// The one reading of a street text by mapgen's rules, the tables started
// empty and filled as AddStreetLine fills them: lines are read (a line
// too long refused, LongLine::stop) and parsed until the end of the text,
// a line that begins with a zero byte, a full table (asked before each
// line, so the line after is not read) or a refused line that the
// observer does not read on past, which stays in `line` whole. After the
// 1501st name (and below 4001 segments) it reads the next line, to tell
// whether one is left out.
StreetTextResult ReadStreetText(LineReader& reader, SegmentTable& segments, NameTable& names,
                                StreetLineObserver& observer, char (&line)[kStreetLineBufferSize]);

// A whole street text into the tables by mapgen's rules: the tables are
// started empty, then lines are read and added until the end of the text,
// a full table (asked before each line, so the line after is not read) or
// the first refused line, which stays in `line` whole for the message.
// The address record of each line taken (the blank record for a line
// without an address part) goes to `addresses` at the segment's index and
// into `current`; a record not stored stops the reading only when
// `addressFailureIsFatal`. On success lastSegment and lastName say what
// was read. After the 1501st name (and below 4001 segments) it reads the
// next line, to tell whether one is left out.
StreetTextResult ReadStreetLines(LineReader& reader, SegmentTable& segments, NameTable& names,
                                 AddressRecordSink& addresses, AddressRecord& current, bool addressFailureIsFatal,
                                 char (&line)[kStreetLineBufferSize]);

// The class number in five columns, then the letter a to j, or a blank for
// no letter and for codes above 10.
void FormatClassColumn(int classNumber, int classLetter, char (&column)[7]);

// One line as the street text writer puts it, without its line end:
// "%5d %5d %5d %5d %5s %s" with the name, or the ditto mark alone.
// kStreetLineSize holds the longest line with its CR LF and zero byte, a
// name of 29 line feeds (each doubled) and the address part included.
inline constexpr int kStreetLineSize = 256;
std::size_t FormatSegmentPart(const StreetSegment& segment, std::string_view nameOrDitto,
                              char (&out)[kStreetLineSize]);

// Line `index` of the street text file as mapdump writes it, ended by CR
// LF and a zero byte; gives its length (0 for an index outside the table's
// capacity). The same nameIndex as the record before gives the ditto mark
// (the first line always carries its name); otherwise the entry at
// nameIndex, or the empty name for an index outside 0 to lastName. With
// `address`, the address part follows the name unless the record holds no
// information (FormatAddressPart). A line feed in a name becomes CR LF.
std::size_t FormatStreetTextLine(const SegmentTable& segments, const NameTable& names, int index,
                                 const AddressRecord* address, char (&line)[kStreetLineSize]);

// The whole street text file as mapdump writes it, appended to `out`: the
// lines of records 0 to lastSegment (none for -1). With `withAddresses`,
// line i carries record i of the address records `tail` held in memory
// (ReadAddressRecordAt: an absent record gives no address part).
void FormatStreetText(const SegmentTable& segments, const NameTable& names, bool withAddresses,
                      std::span<const uint8_t> tail, std::string& out);

}  // namespace street
