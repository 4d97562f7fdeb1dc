#pragma once

#include "common/address_file.h"
#include "common/street_tables.h"
#include "mapgen/line_reader.h"

namespace mapgen {

// The line buffer: 203 characters, the LF and the zero byte.
inline constexpr int kLineBufferSize = 205;

enum class StreetTextError {
  none,
  badLine,             // no four integers at the start
  lineTooLong,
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

// Reads street text lines into the tables until the end, the 4001-segment
// limit or the 1501st name, writing one address record per segment. Stops
// at the first refused line, which stays in `line` for the message. After
// the 1501st name it reads the next line, to tell whether one is left out.
StreetTextResult ReadStreetLines(LineReader& reader, street::SegmentTable& segments,
                                 street::NameTable& names, street::AddressFile& addresses,
                                 street::AddressRecord& current, bool addressFailureIsFatal,
                                 char (&line)[kLineBufferSize]);

// The reading phase: the street text file into the tables and "mapgen.tmp".
void ReadStreetText();

}  // namespace mapgen
