// The street file: its byte layout, read into the tables and written from
// them. Pure code over bytes and tables; no console, no file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/address_record.h"
#include "common/file_system.h"
#include "common/street_tables.h"

namespace street {

inline constexpr int kBlockSize = 100;  // header, title and parameter blocks
inline constexpr int kCountWordSize = 2;
inline constexpr int kParameterTextMaxLength = kBlockSize - 1;
inline constexpr char kStreetHeaderText[] = "Street File Version 2.0";

// The length of a street file without address records.
constexpr int64_t StreetFileLength(int segmentCount, int nameCount) {
  return 3 * kBlockSize + 2 * kCountWordSize + int64_t{kSegmentRecordSize} * segmentCount +
         int64_t{kNameEntrySize} * nameCount;
}

// The most a street file holds before its address records: full tables.
inline constexpr std::size_t kLargestStreetFileHead =
    static_cast<std::size_t>(StreetFileLength(kSegmentCapacity, kNameCapacity));

// Where each block of a street file starts. The counts are those the
// encoder writes: lastSegment + 1 and lastName + 1, within 0 and the
// table's capacity.
struct StreetFileLayout {
  int segmentCount;
  int nameCount;
  int64_t segmentCountOffset;    // 100
  int64_t segmentRecordsOffset;  // 102
  int64_t nameCountOffset;
  int64_t nameEntriesOffset;
  int64_t titleOffset;
  int64_t parameterOffset;
  int64_t addressRecordsOffset;  // also the length without address records
};
StreetFileLayout StreetFileLayoutOf(const SegmentTable& segments, const NameTable& names);

// The writing side, whole. The parameter text is formatted over a copy of
// the title block, so that the bytes behind its zero byte are the title
// block's (as mapgen has always written them). The count words hold
// lastSegment and lastName as they stand.

// Everything up to the end of the parameter block into `out`, which must
// hold StreetFileLayoutOf(...).addressRecordsOffset bytes (at most
// kLargestStreetFileHead). False, with `out` untouched, when the map
// parameters cannot be stored (FormatParameterBlock) or `out` is too small.
bool EncodeStreetFileHead(const char* headerText, const SegmentTable& segments, const NameTable& names,
                          const MapInfo& info, std::span<uint8_t> out);

// The whole street file, replacing what `out` held: the head, then the
// address records, record i for segment i (an empty span: no address
// records tail). False, with `out` emptied, when the parameters cannot be
// stored. This is the file mapgen writes, byte for byte.
bool EncodeStreetFile(const char* headerText, const SegmentTable& segments, const NameTable& names,
                      const MapInfo& info, std::span<const AddressRecord> addresses, std::vector<uint8_t>& out);

// The pieces, for a writer that streams them.

void EncodeSegmentRecord(const StreetSegment& segment, uint8_t* bytes);
StreetSegment DecodeSegmentRecord(const uint8_t* bytes);

// The header text, zero-filled to the end of the block.
void EncodeHeaderBlock(const char* headerText, uint8_t (&block)[kBlockSize]);

// Records 0 to lastSegment, 12 bytes each; gives the byte count.
std::size_t EncodeSegmentRecords(const SegmentTable& table, uint8_t* bytes);

// Entries 0 to lastName, 30 bytes each, as they stand in the table.
std::size_t EncodeNameEntries(const NameTable& table, uint8_t* bytes);

// The title up to its first CR, zero-filled to the end of the block.
void EncodeTitleBlock(const char* title, uint8_t (&block)[kBlockSize]);

// Formats "%lf %d %d %lf %lf %lf %lf %lf " over the block without clearing
// it first, so the bytes after the text's zero byte keep what they held.
// False, leaving the block alone, when a value is not finite or the text
// would not fit in 99 characters.
bool FormatParameterBlock(const MapInfo& info, uint8_t (&block)[kBlockSize]);

// The reading side.

enum class LoadResult {
  ok,
  notStreetFile,    // word 1 of the header text is not "Street"
  badVersion,       // word 4 is neither "1.0" nor "2.0"
  shortBlock,       // the file ends inside a block or a count word
  countOutOfRange,  // a count word below -1 or beyond its table's capacity
  missingZeroByte,  // a name entry or the title block without its zero byte
  fewParameters,    // the parameter text gives fewer than 8 values
  readError,
};

// Whether a header text (up to the block's first zero byte) is a street
// file's: its first word is "Street". Every other file is refused first
// of all (notStreetFile), whatever else it holds.
bool IsStreetHeaderText(std::string_view headerText);

// What the loader saw on its way, so that the caller can print its messages
// in order: the header echo, the verdict, then each count it got to.
struct StreetFileLoad {
  bool headerRead;                     // the whole header block came
  char headerText[kBlockSize + 1];     // up to its first zero byte
  char versionWord[kBlockSize + 1];    // word 4 of the header text, maybe empty
  bool segmentCountRead;
  int16_t segmentCountWord;            // the number of records minus one
  bool nameCountRead;
  int16_t nameCountWord;
  int64_t addressRecordsOffset;        // the position just past the parameter block
};

// Reads a street file from its start up to the end of the parameter block,
// each block with one read straight into its table, and fills the tables
// and the map information. Stops at the first fault; a count word out of
// range stops before its table is touched, a block that comes short may
// leave part of it in the table (lastSegment and lastName are set only
// when their block came whole). Never reads past a block nor writes past a
// table. Keeps no state: two maps may be loaded at once.
LoadResult LoadStreetFile(ByteSource& in, SegmentTable& segments, NameTable& names, MapInfo& info,
                          StreetFileLoad& load);

// The title: the block's text up to its zero byte, cut at its first CR, at
// most 95 characters, zero-filled. False when the block has no zero byte.
bool DecodeTitleBlock(const uint8_t (&block)[kBlockSize], char (&title)[kTitleSize]);

// Scans "%lf %d %d %lf %lf %lf %lf %lf " over the block's text, up to its
// zero byte or over all 100 bytes when it has none. False unless all eight
// values came; the fields already scanned are then set.
bool ParseParameterBlock(const uint8_t (&block)[kBlockSize], MapInfo& info);

}  // namespace street
