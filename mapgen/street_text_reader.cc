/*
 * Runs the reading phase from opening the street text to closing it, with the parsing itself left
 * to ReadStreetLines. The shared line reader is attached to the text and the address file to a
 * fresh temporary file before that call, since it works through both. Its result then decides the
 * ending: a read, write or line error ends the program, while a full table only shows a message
 * and lets the phase finish.
 */
#include "mapgen/street_text_reader.h"

#include <cstdio>
#include <cstring>

#include "common/address_record.h"
#include "common/console.h"
#include "common/dialogue.h"
#include "common/file_utils.h"
#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "mapgen/program_data.h"

namespace mapgen {

using street::kNameCapacity;
using street::kSegmentCapacity;

namespace {

using street::StreetTextError;

constexpr char kAddressFileMessage[] = "*** Can't write temporary file or not enough disk space ***";

// What the message for a refused line says before its number; the limits
// it names are these.
static_assert(street::kStreetLineMaxLength == 203 && street::kClassWordMaxLength == 119 &&
              street::kAddressWordMaxLength == 99 && street::kNameMaxLength == 29);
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

void ReadStreetText() {
  if (!textFile.Open(streetTextName, street::OpenMode::read)) street::IoErrorExit(streetTextName);
  lineReader.Attach(textFile);
  // Made anew: a link left in its place is not written through.
  street::TakeTemporaryFileOrExit(kAddressFileName);
  if (!addressFileHandle.Open(kAddressFileName, street::OpenMode::readWriteEmpty)) {
    street::FatalExit(kAddressFileMessage);
  }
  addressFileHandle.UseBuffer(addressBuffer, sizeof addressBuffer);
  addressFile.Attach(addressFileHandle);

  static char line[street::kStreetLineBufferSize];
  street::StreetTextResult result = street::ReadStreetLines(lineReader, segmentTable, nameTable, addressFile,
                                                            addressRecord, includeAddressInfo, line);
  switch (result.error) {
    case StreetTextError::none: break;
    // This case and the next have no break: they rely on the exit calls not returning.
    case StreetTextError::readError: street::IoErrorExit(streetTextName);
    case StreetTextError::addressWriteFailed: street::FatalExit(kAddressFileMessage);
    default: {
      std::size_t length = std::strlen(line);
      // A last line of the file may lack its line feed; one is then printed after it, so that
      // later output starts on a new row.
      bool ended = length > 0 && line[length - 1] == '\n';
      street::ConsolePrintF("\n*** %s input line number: %d ***\n ", RefusalText(result.error),
                            result.lineNumber);
      street::ConsolePrintDataLine(std::string_view(line, length));
      if (!ended) street::ConsolePrint("\n");
      street::ExitProgram(1);
    }
  }
  // Gathered records may reach the disk only at this close, so a full disk can first show here.
  // Without address information the writing phase never opens the file, and a failure does not
  // matter.
  if (!addressFile.Close() && includeAddressInfo) street::FatalExit(kAddressFileMessage);
  // A limit's message stands two rows above the bottom line, the key wait
  // on the bottom line.
  if (result.limitReached || result.namesLeftOut) {
    char message[64];
    // When both limits were met, only the one on segments is shown.
    if (result.limitReached) {
      std::snprintf(message, sizeof message, "*** Maximum streets limited to %-d", kSegmentCapacity);
    } else {
      std::snprintf(message, sizeof message, "*** Maximum street names limited to %-d", kNameCapacity);
    }
    street::ConsolePrintOnLine(2, 1, message);
    street::WaitKey();
    street::ExitIfInputFailed();
  }
  // The reader lets go of the file before it is closed, so it is never left attached to a closed
  // one.
  lineReader.Detach();
  textFile.Close();
}

}  // namespace mapgen
