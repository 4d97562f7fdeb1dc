/*
 * Checks how the bytes of a street file become the segment table, the name table and the map
 * information, and which result a bad file gives. A test describes a file with StreetFileParts,
 * changes the part it is about, and passes the bytes to Load, which runs the loader over a file in
 * memory. The result and the details of the load come back by value, while the tables are globals
 * that the next load may overwrite. Expectations on them therefore belong directly after the load
 * they refer to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/street_file_codec.h"
#include "support/memory_file.h"
#include "support/street_file_builder.h"

namespace street {
namespace {

using street_test::Block;
using street_test::Entry;
using street_test::MemoryFile;
using street_test::Record;
using street_test::StreetFileParts;
using street_test::Word16;

// Holds only what belongs to one load; the tables it filled are in the globals below.
struct Loaded {
  LoadResult result;
  StreetFileLoad load;
};

// The tables are static: they are far too large for the stack.
SegmentTable segments;
NameTable names;
MapInfo info;

// Starts from a zeroed Loaded, so a flag found true was set by this load. A chunk other than 0
// makes the file hand out its bytes in small pieces.
Loaded Load(const std::string& bytes, int64_t chunk = 0) {
  MemoryFile file(bytes);
  file.chunk = chunk;
  Loaded loaded{};
  loaded.result = LoadStreetFile(file, segments, names, info, loaded.load);
  return loaded;
}

// Two segments of the example line (120 340 180 340 12b MAIN ST), the
// second a ditto, and two names.
StreetFileParts TwoSegments() {
  StreetFileParts parts;
  parts.lastSegment = 1;
  // Record takes the values in file order, which is coord1, coord3, coord2, coord4. In 0x020C the
  // low byte is the class number 12 and the 2 above it stands for the letter b. The second record
  // uses the extremes of 16 bits and class bits with the top bit set.
  parts.records = Record(120, 180, 340, 340, 0, 0x020C) + Record(-32768, 32767, -1, 0, 0, 0xF08A);
  parts.lastName = 1;
  parts.names = Entry("MAIN ST") + Entry("OAK AVE  ");
  return parts;
}

TEST(StreetFileDecode, LoadsEveryBlock) {
  StreetFileParts parts = TwoSegments();
  parts.titleBlock = Block("Lakeside\r\nmore");
  parts.parameterBlock = Block("1.25 -5 12 0.310000 27.500000 55 30 25.125 ");
  parts.tail = std::string(40, 'x');
  // The first record written out by hand, low byte first: 84, 1 is 84 + 256 = 340. It checks the
  // builder itself, since a byte order wrong in both builder and loader would otherwise go
  // unnoticed.
  const uint8_t kFirstRecord[12] = {120, 0, 180, 0, 84, 1, 84, 1, 0, 0, 12, 2};
  ASSERT_EQ(parts.records.compare(0, 12, reinterpret_cast<const char*>(kFirstRecord), 12), 0);

  Loaded loaded = Load(parts.Bytes());
  ASSERT_EQ(loaded.result, LoadResult::ok);
  EXPECT_STREQ(loaded.load.headerText, "Street File Version 2.0");
  // The count words hold the last index, not the count: 1 means two entries.
  EXPECT_EQ(loaded.load.segmentCountWord, 1);
  EXPECT_EQ(loaded.load.nameCountWord, 1);
  // The fixed parts take 304 bytes: header, title and parameter blocks of 100 each and two count
  // words of 2. With 24 bytes of segments and 60 of names, the address records start at 388.
  EXPECT_EQ(loaded.load.addressRecordsOffset, 304 + 2 * 12 + 2 * 30);

  ASSERT_EQ(segments.lastSegment, 1);
  const StreetSegment& first = segments.records[0];
  EXPECT_EQ(first.coord1, 120);
  EXPECT_EQ(first.coord2, 340);
  EXPECT_EQ(first.coord3, 180);
  EXPECT_EQ(first.coord4, 340);
  EXPECT_EQ(first.nameIndex, 0);
  EXPECT_EQ(first.classBits, 0x020C);
  const StreetSegment& second = segments.records[1];
  EXPECT_EQ(second.coord1, -32768);
  EXPECT_EQ(second.coord3, 32767);
  EXPECT_EQ(second.coord2, -1);
  EXPECT_EQ(second.classBits, 0xF08A);

  ASSERT_EQ(names.lastName, 1);
  EXPECT_STREQ(names.entries[0], "MAIN ST");
  EXPECT_STREQ(names.entries[1], "OAK AVE  ");

  EXPECT_STREQ(info.title, "Lakeside");
  EXPECT_DOUBLE_EQ(info.mileageScale, 1.25);
  EXPECT_EQ(info.boundary1, -5);
  EXPECT_EQ(info.boundary2, 12);
  EXPECT_DOUBLE_EQ(info.travelCost, 0.31);
  EXPECT_DOUBLE_EQ(info.mileage, 27.5);
  EXPECT_DOUBLE_EQ(info.speedHighway, 55);
  EXPECT_DOUBLE_EQ(info.speedSurface, 30);
  EXPECT_DOUBLE_EQ(info.speedOther, 25.125);
}

// Seven divides none of the block sizes 100, 2, 12 and 30, so reads end in the middle of blocks.
// The loader has to go on until a block is full and must not take a small read for the end of the
// file.
TEST(StreetFileDecode, ReadsThroughASourceThatHandsOutFewBytes) {
  Loaded loaded = Load(TwoSegments().Bytes(), 7);
  ASSERT_EQ(loaded.result, LoadResult::ok);
  EXPECT_STREQ(names.entries[1], "OAK AVE  ");
  EXPECT_DOUBLE_EQ(info.speedOther, 55);
}

TEST(StreetFileDecode, HeaderRules) {
  struct Case {
    std::string header;
    LoadResult result;
    const char* versionWord;
  };
  // The first word must be exactly "Street" and the fourth "1.0" or "2.0"; the two between them
  // are free. A wrong first word decides the result before the version does, yet the version word
  // is still reported.
  const Case cases[] = {
      {"Street File Version 2.0", LoadResult::ok, "2.0"},
      {"Street File Version 1.0", LoadResult::ok, "1.0"},
      {"Street Map Release 2.0", LoadResult::ok, "2.0"},
      {"  Street\tFile\fVersion\r2.0 and more", LoadResult::ok, "2.0"},
      {"street File Version 2.0", LoadResult::notStreetFile, "2.0"},
      {"Streets File Version 2.0", LoadResult::notStreetFile, "2.0"},
      {"Street File Version 2.01", LoadResult::badVersion, "2.01"},
      {"Street File Version", LoadResult::badVersion, ""},
      {"Street File\vVersion 2.0", LoadResult::badVersion, ""},  // a vertical tab joins two words
      {"", LoadResult::notStreetFile, ""},
      // A header without a zero byte is taken whole.
      {"Street File Version 2.0" + std::string(77, ' '), LoadResult::ok, "2.0"},
  };
  for (const Case& c : cases) {
    StreetFileParts parts;
    parts.header = c.header;
    Loaded loaded = Load(parts.Bytes());
    EXPECT_EQ(loaded.result, c.result) << c.header;
    // Holds for refused headers too: the flag tells that the block was read, not that it was
    // accepted.
    EXPECT_TRUE(loaded.load.headerRead);
    EXPECT_EQ(std::string(loaded.load.headerText), c.header);
    EXPECT_STREQ(loaded.load.versionWord, c.versionWord) << c.header;
  }
}

TEST(StreetFileDecode, ACutInsideEachBlockIsAShortBlock) {
  const std::string bytes = TwoSegments().Bytes();
  ASSERT_EQ(bytes.size(), 388u);
  struct Case {
    std::size_t length;
    bool headerRead, segmentCountRead, nameCountRead;
  };
  // Each pair gives the shortest and the longest file that ends within the block named beside it.
  // The blocks of this file end at 100, 102, 126, 128, 188, 288 and 388. A flag turns true as soon
  // as its own block is complete, so 101 bytes leave the segment count unread and 102 have it.
  const Case cases[] = {
      {0, false, false, false},   {99, false, false, false},  // header
      {100, true, false, false},  {101, true, false, false},  // segment count word
      {102, true, true, false},   {125, true, true, false},   // segment records
      {126, true, true, false},   {127, true, true, false},   // name count word
      {128, true, true, true},    {187, true, true, true},    // name entries
      {188, true, true, true},    {287, true, true, true},    // title block
      {288, true, true, true},    {387, true, true, true},    // parameter block
  };
  for (const Case& c : cases) {
    Loaded loaded = Load(bytes.substr(0, c.length));
    EXPECT_EQ(loaded.result, LoadResult::shortBlock) << c.length;
    EXPECT_EQ(loaded.load.headerRead, c.headerRead) << c.length;
    EXPECT_EQ(loaded.load.segmentCountRead, c.segmentCountRead) << c.length;
    EXPECT_EQ(loaded.load.nameCountRead, c.nameCountRead) << c.length;
  }
  EXPECT_EQ(Load(bytes).result, LoadResult::ok);
}

TEST(StreetFileDecode, AFailedReadIsAReadError) {
  MemoryFile file(TwoSegments().Bytes());
  // All 388 bytes are there, and the limit falls inside the title block (188 to 287). This keeps a
  // failing read apart from a file that is too short.
  file.readLimit = 200;
  StreetFileLoad load;
  EXPECT_EQ(LoadStreetFile(file, segments, names, info, load), LoadResult::readError);
}

TEST(StreetFileDecode, EmptyTables) {
  StreetFileParts parts;  // both count words FF FF
  const std::string bytes = parts.Bytes();
  ASSERT_EQ(bytes.size(), 304u);
  ASSERT_EQ(bytes.substr(100, 2), std::string("\xFF\xFF"));
  Loaded loaded = Load(bytes);
  ASSERT_EQ(loaded.result, LoadResult::ok);
  // An empty table has -1 as its last index, stored as FF FF, which makes -1 the lowest valid
  // count word.
  EXPECT_EQ(loaded.load.segmentCountWord, -1);
  EXPECT_EQ(segments.lastSegment, -1);
  EXPECT_EQ(names.lastName, -1);
  EXPECT_EQ(loaded.load.addressRecordsOffset, 304);
  EXPECT_STREQ(info.title, "  ");
}

TEST(StreetFileDecode, CountWordsOutOfRangeTouchNoTable) {
  struct Case {
    int lastSegment, lastName;
    bool nameCountRead;
  };
  // Valid last indexes run from -1 to 4000 for segments and to 1500 for names; the cases include
  // the first value outside on either side. A bad segment word ends the load before the name word
  // is read.
  const Case cases[] = {{-2, -1, false}, {4001, -1, false}, {-32768, -1, false},
                        {-1, -2, true},  {-1, 1501, true},  {-1, 32767, true}};
  for (const Case& c : cases) {
    StreetFileParts parts;
    parts.lastSegment = c.lastSegment;
    parts.lastName = c.lastName;
    // Enough bytes behind the count words for any table, so that only the
    // range can refuse the file.
    parts.tail = std::string(60000, '\x01');
    // Marks set anew for each case; they must survive, as the range is checked before anything is
    // stored.
    segments.lastSegment = 77;
    segments.records[0].coord1 = 77;
    names.lastName = 77;
    names.entries[0][0] = 'Q';
    Loaded loaded = Load(parts.Bytes());
    EXPECT_EQ(loaded.result, LoadResult::countOutOfRange) << c.lastSegment << " " << c.lastName;
    EXPECT_TRUE(loaded.load.segmentCountRead);
    EXPECT_EQ(loaded.load.nameCountRead, c.nameCountRead);
    EXPECT_EQ(segments.records[0].coord1, 77);
    EXPECT_EQ(names.lastName, 77);
    EXPECT_EQ(names.entries[0][0], 'Q');
  }
}

TEST(StreetFileDecode, TablesFilledToTheirCapacities) {
  StreetFileParts parts;
  parts.lastSegment = 4000;
  // The first three values differ for nearly every i, so swapped coordinates would show. The
  // remainder keeps the name index within the 1501 names.
  for (int i = 0; i < 4001; ++i) parts.records += Record(i, -i, 2 * i, 7, i % 1501, 0x0105);
  parts.lastName = 1500;
  // The name built piece by piece: GCC 12 at -O3 takes "N" + to_string
  // for an overlapping copy (a false -Wrestrict).
  for (int i = 0; i < 1501; ++i) {
    std::string name = "N";
    name += std::to_string(i);
    parts.names += Entry(name);
  }
  const std::string bytes = parts.Bytes();
  // 4000 is 0x0FA0, stored low byte first.
  ASSERT_EQ(bytes.substr(100, 2), std::string("\xA0\x0F"));
  Loaded loaded = Load(bytes);
  ASSERT_EQ(loaded.result, LoadResult::ok);
  EXPECT_EQ(segments.lastSegment, 4000);
  EXPECT_EQ(segments.records[4000].coord1, 4000);
  EXPECT_EQ(segments.records[4000].coord3, -4000);
  EXPECT_EQ(segments.records[4000].coord2, 8000);
  EXPECT_EQ(names.lastName, 1500);
  EXPECT_STREQ(names.entries[1500], "N1500");
  EXPECT_EQ(loaded.load.addressRecordsOffset, 304 + 12 * 4001 + 30 * 1501);
}

TEST(StreetFileDecode, ANameEntryOrTitleWithoutZeroByteIsRefused) {
  StreetFileParts entry = TwoSegments();
  // Thirty letters fill the whole entry and leave no room for its zero byte.
  entry.names = Entry("MAIN ST") + std::string(30, 'A');
  EXPECT_EQ(Load(entry.Bytes()).result, LoadResult::missingZeroByte);

  StreetFileParts title = TwoSegments();
  title.titleBlock = std::string(100, 'T');
  EXPECT_EQ(Load(title.Bytes()).result, LoadResult::missingZeroByte);

  StreetFileParts full = TwoSegments();  // 29 characters and the zero byte is the most
  full.names = Entry(std::string(29, 'B')) + Entry("");
  ASSERT_EQ(Load(full.Bytes()).result, LoadResult::ok);
  EXPECT_EQ(std::string(names.entries[0]), std::string(29, 'B'));
  EXPECT_STREQ(names.entries[1], "");
}

TEST(StreetFileDecode, TitleIsCutAtCarriageReturnAndTo95Characters) {
  StreetFileParts parts;
  // The block itself is valid, with 99 characters and a zero byte; the cut to 95 comes from the
  // loader.
  parts.titleBlock = Block(std::string(99, 'x'));
  ASSERT_EQ(Load(parts.Bytes()).result, LoadResult::ok);
  EXPECT_EQ(std::string(info.title), std::string(95, 'x'));

  parts.titleBlock = Block("\rhidden");
  ASSERT_EQ(Load(parts.Bytes()).result, LoadResult::ok);
  EXPECT_STREQ(info.title, "");
}

TEST(StreetFileDecode, ParameterBlockRules) {
  struct Case {
    std::string block;
    LoadResult result;
  };
  // Eight values are needed in the order real, two integers, five reals, and the first one that
  // does not scan ends the count. The integers are stricter than the reals: a fraction or a plus
  // sign is refused there, while "+55" passes as a real.
  const Case cases[] = {
      {Block("1.0 32000 32000 0.25 30.0 10.0 30.0 "), LoadResult::fewParameters},  // seven
      {Block("1.0 32000 32000 0.25 30.0 10.0 30.0 55"), LoadResult::ok},
      {Block("1.0\t32000\n32000 .25 30. 1e1 3E1 +55"), LoadResult::ok},
      {Block("1.0 32000.5 32000 0.25 30.0 10.0 30.0 55"), LoadResult::fewParameters},
      {Block("1.0 +32000 32000 0.25 30.0 10.0 30.0 55"), LoadResult::fewParameters},
      {Block("1.0 32000 32000 0.25 30.0 10.0 30.0 x55"), LoadResult::fewParameters},
      {Block(""), LoadResult::fewParameters},
      // The scan stops at the zero byte; what follows it does not count.
      {Block(std::string("1 2 3 4 5 6 7 ") + '\0' + "8"), LoadResult::fewParameters},
  };
  for (const Case& c : cases) {
    StreetFileParts parts;
    parts.parameterBlock = c.block;
    EXPECT_EQ(Load(parts.Bytes()).result, c.result) << c.block.c_str();
  }
}

TEST(StreetFileDecode, AParameterBlockWithoutZeroByteIsScannedOverItsHundredBytes) {
  std::string text = "1 2 3 4 5 6 7 8";
  StreetFileParts parts;
  // Padding in front puts the 8 in the last byte of the block, directly before the 9 of the tail.
  // A scan that ran past the block would read 89 as the last speed.
  parts.parameterBlock = std::string(100 - text.size(), ' ') + text;
  parts.tail = "9 is an address byte";
  Loaded loaded = Load(parts.Bytes());
  ASSERT_EQ(loaded.result, LoadResult::ok);
  EXPECT_DOUBLE_EQ(info.speedOther, 8);
  EXPECT_EQ(loaded.load.addressRecordsOffset, 304);
  EXPECT_EQ(info.boundary1, 2);
}

TEST(StreetFileDecode, IntegerParametersKeepTheirLowSixteenBits) {
  StreetFileParts parts;
  // 65537 is 65536 + 1 and leaves 1; -32769 + 65536 gives 32767. Neither is refused as out of
  // range.
  parts.parameterBlock = Block("1 65537 -32769 4 5 6 7 8");
  ASSERT_EQ(Load(parts.Bytes()).result, LoadResult::ok);
  EXPECT_EQ(info.boundary1, 1);
  EXPECT_EQ(info.boundary2, 32767);
}

}  // namespace
}  // namespace street
