#include "mapgen/street_text_reader.h"

#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/file_utils.h"
#include "common/street_text_codec.h"
#include "mapgen/program_data.h"

namespace mapgen {

using street::kNameCapacity;
using street::kSegmentCapacity;

namespace {

constexpr char kAddressFileMessage[] = "*** Can't write temporary file or not enough disk space ***";

StreetTextError ErrorOfLine(street::LineError error) {
  switch (error) {
    case street::LineError::none: return StreetTextError::none;
    case street::LineError::badLine: return StreetTextError::badLine;
    case street::LineError::classWordTooLong: return StreetTextError::classWordTooLong;
    case street::LineError::addressWordTooLong: return StreetTextError::addressWordTooLong;
    case street::LineError::nameTooLong: return StreetTextError::nameTooLong;
  }
  return StreetTextError::badLine;
}

// What the message for a refused line says before its number.
const char* RefusalText(StreetTextError error) {
  switch (error) {
    case StreetTextError::lineTooLong: return "Line longer than 203 characters in";
    case StreetTextError::classWordTooLong: return "Class word longer than 119 characters in";
    case StreetTextError::addressWordTooLong: return "Address word longer than 99 characters in";
    case StreetTextError::nameTooLong: return "Street name longer than 29 characters in";
    case StreetTextError::dittoWithoutName: return "Ditto mark without an earlier street name in";
    default: return "Error caused be";
  }
}

}  // namespace

StreetTextResult ReadStreetLines(LineReader& reader, street::SegmentTable& segments,
                                 street::NameTable& names, street::AddressFile& addresses,
                                 street::AddressRecord& current, bool addressFailureIsFatal,
                                 char (&line)[kLineBufferSize]) {
  StreetTextResult result{StreetTextError::none, 0, false, false};
  int segmentCount = 0;
  int nameIndex = -1;
  int classNumber = 0;
  auto stop = [&](StreetTextError error) {
    result.error = error;
    result.lineNumber = segmentCount + 1;
    return result;
  };
  for (;;) {
    if (segmentCount >= kSegmentCapacity || nameIndex + 1 >= kNameCapacity) break;
    LineStatus status = reader.ReadLine(line, sizeof line, LongLine::stop);
    if (status == LineStatus::readError) return stop(StreetTextError::readError);
    if (status == LineStatus::tooLong) return stop(StreetTextError::lineTooLong);
    if (line[0] == '\0') break;

    // The line is parsed in a copy, so that a refused line is shown whole.
    char work[kLineBufferSize];
    std::memcpy(work, line, sizeof work);
    street::StreetLine parsed;
    street::LineError lineError = street::ParseStreetLine(work, classNumber, parsed);
    if (lineError != street::LineError::none) return stop(ErrorOfLine(lineError));
    if (parsed.ditto && nameIndex < 0) return stop(StreetTextError::dittoWithoutName);

    current = parsed.address;
    bool written = addresses.WriteAddressRecord(static_cast<int16_t>(segmentCount), current);
    if (!written && addressFailureIsFatal) return stop(StreetTextError::addressWriteFailed);

    street::StreetSegment& segment = segments.records[segmentCount];
    segment.coord1 = parsed.segment.coord1;
    segment.coord2 = parsed.segment.coord2;
    segment.coord3 = parsed.segment.coord3;
    segment.coord4 = parsed.segment.coord4;
    segment.classBits = street::StoreClass(segment.classBits, street::ClassNumber(parsed.segment.classBits),
                                           street::ClassLetter(parsed.segment.classBits));
    if (!parsed.ditto) {
      ++nameIndex;
      char* entry = names.entries[nameIndex];
      std::memset(entry, 0, street::kNameEntrySize);
      std::memcpy(entry, parsed.name.data(), parsed.name.size());
    }
    segment.nameIndex = static_cast<int16_t>(nameIndex);
    ++segmentCount;
  }
  segments.lastSegment = static_cast<int16_t>(segmentCount - 1);
  names.lastName = static_cast<int16_t>(nameIndex);
  result.limitReached = segmentCount >= kSegmentCapacity;
  if (!result.limitReached && nameIndex + 1 >= kNameCapacity) {
    // A line after the last name, even a ditto line or one that would be
    // refused, is left out; a read that fails here tells nothing.
    LineStatus status = reader.ReadLine(line, sizeof line, LongLine::stop);
    result.namesLeftOut = status == LineStatus::tooLong || (status == LineStatus::line && line[0] != '\0');
  }
  return result;
}

void ReadStreetText() {
  if (!lineReader.Open(streetTextName)) street::IoErrorExit(streetTextName);
  street::RemoveFile(kAddressFileName);  // made anew: a link left in its place is not written through
  if (!addressFileHandle.Open(kAddressFileName, street::OpenMode::readWriteEmpty)) {
    street::FatalExit(kAddressFileMessage);
  }
  addressFileHandle.UseBuffer(addressBuffer, sizeof addressBuffer);
  addressFile.Attach(addressFileHandle);

  static char line[kLineBufferSize];
  StreetTextResult result = ReadStreetLines(lineReader, segmentTable, nameTable, addressFile,
                                            addressRecord, includeAddressInfo, line);
  switch (result.error) {
    case StreetTextError::none: break;
    case StreetTextError::readError: street::IoErrorExit(streetTextName);
    case StreetTextError::addressWriteFailed: street::FatalExit(kAddressFileMessage);
    default: {
      std::size_t length = std::strlen(line);
      bool ended = length > 0 && line[length - 1] == '\n';
      street::ConsolePrintF("\n*** %s input line number: %d ***\n %s%s", RefusalText(result.error),
                            result.lineNumber, line, ended ? "" : "\n");
      street::ExitProgram(1);
    }
  }
  if (!addressFile.Close() && includeAddressInfo) street::FatalExit(kAddressFileMessage);
  // A limit's message stands two rows above the bottom line, the key wait
  // on the bottom line.
  if (result.limitReached || result.namesLeftOut) {
    char message[64];
    if (result.limitReached) {
      std::snprintf(message, sizeof message, "*** Maximum streets limited to %-d", kSegmentCapacity);
    } else {
      std::snprintf(message, sizeof message, "*** Maximum street names limited to %-d", kNameCapacity);
    }
    street::ConsolePrintOnLine(2, 1, message);
    street::WaitKey();
  }
  lineReader.Close();
}

}  // namespace mapgen
