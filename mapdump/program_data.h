#pragma once

#include <cstdint>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/dialogue.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"

namespace mapdump {

// Program-wide data of the street-to-text translator: zero at start, filled
// by the dialogue and the phases in turn.
using street::kNameFieldSize;
inline constexpr char kAddressFileName[] = "mapdump.tmp";

extern char inputName[kNameFieldSize];
extern char streetTextName[kNameFieldSize];
extern char mapInfoName[kNameFieldSize];
extern bool includeAddressInfo;

extern street::SegmentTable segmentTable;
extern street::NameTable nameTable;
extern street::MapInfo mapInfo;
extern street::AddressRecord addressRecord;
extern street::StreetFileLoad streetFileLoad;  // header text, counts, address records offset

extern street::File addressFileHandle;
extern street::AddressFile addressFile;
// The transfer buffer: the address records are copied through it out of
// the street file.
extern uint8_t transferBuffer[street::kTransferBufferSize];
// Serves the address records from the disk a block at a time.
extern uint8_t addressBuffer[street::kTransferBufferSize];
// Gathers the lines of the text file being written.
extern uint8_t textBuffer[street::kTransferBufferSize];

}  // namespace mapdump
