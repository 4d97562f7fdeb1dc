/*
 * Holds the storage through which the phases pass on their results: the reader fills the tables
 * before the writers use them.
 */
#include "mapdump/program_data.h"

namespace mapdump {

char inputName[kNameFieldSize];
char streetTextName[kNameFieldSize];
char mapInfoName[kNameFieldSize];
bool includeAddressInfo;

street::SegmentTable segmentTable;
street::NameTable nameTable;
street::MapInfo mapInfo;
street::AddressRecord addressRecord;
street::StreetFileLoad streetFileLoad;

street::File addressFileHandle;
street::AddressFile addressFile;
uint8_t transferBuffer[street::kTransferBufferSize];
uint8_t addressBuffer[street::kTransferBufferSize];
// Lent to each output file in turn, the first being closed before the second opens.
uint8_t textBuffer[street::kTransferBufferSize];

}  // namespace mapdump
