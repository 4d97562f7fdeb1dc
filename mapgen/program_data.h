#pragma once

#include <cstdint>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/dialogue.h"
#include "common/file_system.h"
#include "common/file_utils.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "common/line_reader.h"

namespace mapgen {

// Program-wide data of the text-to-street translator: zero at start, filled
// by the dialogue and the phases in turn.
using street::kNameFieldSize;
inline constexpr char kAddressFileName[] = "mapgen.tmp";

extern char streetTextName[kNameFieldSize];
extern char mapInfoName[kNameFieldSize];
extern char outputName[kNameFieldSize];
extern bool includeAddressInfo;
extern char streetHeaderText[street::kBlockSize];

extern street::SegmentTable segmentTable;
extern street::NameTable nameTable;
extern street::MapInfo mapInfo;
extern street::AddressRecord addressRecord;

// The transfer buffer: the line reader reads the text files through it and
// the address records are copied through it into the street file.
extern uint8_t transferBuffer[street::kTransferBufferSize];
extern street::LineReader lineReader;
extern street::File textFile;  // the text file the line reader reads
extern street::File addressFileHandle;
extern street::AddressFile addressFile;
// Gathers the address records so that they reach the disk a block at a time.
extern uint8_t addressBuffer[street::kTransferBufferSize];

}  // namespace mapgen
