/*
 * Gives the translator's shared state its one definition, so the tables that the reading phase
 * fills are the same ones the writing phase encodes into the street file.
 */
#include "mapgen/program_data.h"

namespace mapgen {

char streetTextName[kNameFieldSize];
char mapInfoName[kNameFieldSize];
char outputName[kNameFieldSize];
bool includeAddressInfo;
char streetHeaderText[street::kBlockSize];

street::SegmentTable segmentTable;
street::NameTable nameTable;
street::MapInfo mapInfo;
street::AddressRecord addressRecord;

uint8_t transferBuffer[street::kTransferBufferSize];
street::LineReader lineReader(transferBuffer);
street::File textFile;
street::File addressFileHandle;
street::AddressFile addressFile;
uint8_t addressBuffer[street::kTransferBufferSize];

}  // namespace mapgen
