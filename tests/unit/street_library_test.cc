// The library's two directions in memory: the whole street file encoded
// from tables, the address tail read in place, the map information text
// parsed from bytes, lines added to the tables, and two maps at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/address_record.h"
#include "common/file_system.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_text_codec.h"
#include "support/street_file_builder.h"
#include "support/table_builder.h"

namespace street {
namespace {

using street_test::AddressBytes;
using street_test::Block;
using street_test::Entry;
using street_test::kBlankAddress;
using street_test::Record;
using street_test::Segment;
using street_test::StreetFileParts;

// The span refers to the string's own bytes, zero bytes included, and copies none, so the string
// must outlive its use. A temporary, as in Span("T\n3\n4\n"), lives to the end of the full
// expression, which is enough for a parse that returns its result by value.
std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Two segments of MAIN ST and one of OAK AVE, a title, the defaults.
struct SmallMap {
  SmallMap() {
    // Segment takes x1 y1 x2 y2, the order of a text line. 0x020C is the class 12b: the number 12
    // in the low bits, the letter b as 2 from bit 8 up.
    segments.records[0] = Segment(120, 340, 180, 340, 0, 0x020C);
    segments.records[1] = Segment(180, 340, 240, 340, 0, 0x020C);
    segments.records[2] = Segment(-5, 7, -5, 900, 1, 0x0003);
    // Tables hold the index of the last entry, not a count: 2 means three segments, and an empty
    // table has -1.
    segments.lastSegment = 2;
    std::strcpy(names.entries[0], "MAIN ST");
    std::strcpy(names.entries[1], "OAK AVE");
    names.lastName = 1;
    info = DefaultMapInfo();
    // The whole field is cleared because the bytes behind the title's zero byte reach the encoded
    // file too.
    std::memset(info.title, 0, sizeof info.title);
    std::strcpy(info.title, "Town");
  }
  // The same file laid out byte by byte.
  StreetFileParts Parts() const {
    StreetFileParts parts;
    parts.lastSegment = 2;
    // Record takes both x values and then both y values, so the segment 120 340 180 340 is written
    // here as 120, 180, 340, 340.
    parts.records = Record(120, 180, 340, 340, 0, 0x020C) + Record(180, 240, 340, 340, 0, 0x020C) +
                    Record(-5, -5, 7, 900, 1, 0x0003);
    parts.lastName = 1;
    parts.names = Entry("MAIN ST") + Entry("OAK AVE");
    parts.titleBlock = Block("Town");
    // The parameter text over the title block: the title's bytes behind
    // the text's zero byte (here all zero, the title being short).
    parts.parameterBlock = Block(street_test::kDefaultParameterText);
    return parts;
  }
  SegmentTable segments{};
  NameTable names{};
  MapInfo info{};
};

TEST(StreetFileEncoder, TheWholeFileByteForByte) {
  static SmallMap map;
  std::vector<uint8_t> out;
  ASSERT_TRUE(EncodeStreetFile(kStreetHeaderText, map.segments, map.names, map.info, {}, out));
  EXPECT_EQ(Text(out), map.Parts().Bytes());

  AddressRecord records[2] = {BlankAddressRecord(), BlankAddressRecord()};
  // The second suffix is left alone and keeps the "." of the blank record, which the expected
  // bytes below spell out. The untouched second record must come out as a whole blank one.
  records[0].firstAddress = 100;
  std::strcpy(records[0].firstSuffix, "N");
  records[0].secondAddress = 198;
  std::strcpy(records[0].zipCode, "54021");
  // The vector still holds the first file here, so this also checks that the encoder replaces the
  // old contents and does not append.
  ASSERT_TRUE(EncodeStreetFile(kStreetHeaderText, map.segments, map.names, map.info, records, out));
  StreetFileParts parts = map.Parts();
  parts.tail = AddressBytes(100, "N", 198, ".", "54021") + kBlankAddress;
  EXPECT_EQ(Text(out), parts.Bytes());
}

TEST(StreetFileEncoder, TheParameterTextLeavesTheTitleBytesBehindIt) {
  static SmallMap map;
  std::string title(90, 'T');
  // No zero byte is copied; the title ends at character 90 because SmallMap cleared the field
  // beforehand.
  std::memcpy(map.info.title, title.data(), title.size());
  std::vector<uint8_t> out;
  ASSERT_TRUE(EncodeStreetFile(kStreetHeaderText, map.segments, map.names, map.info, {}, out));
  const std::string text = street_test::kDefaultParameterText;  // 70 characters
  // The text and its zero byte cover 71 bytes, so 19 of the 90 T's stay visible, and 10 zero bytes
  // fill the block up to 100.
  const std::string expected = text + '\0' + std::string(19, 'T') + std::string(10, '\0');
  EXPECT_EQ(Text(out).substr(out.size() - 100), expected);
}

TEST(StreetFileEncoder, EmptyTablesAndRefusedParameters) {
  static SegmentTable segments{};
  static NameTable names{};
  // Zeroed tables would pass for one segment and one name, because 0 is a valid last index. This
  // call makes them empty.
  StartStreetTables(segments, names);
  MapInfo info = DefaultMapInfo();
  std::vector<uint8_t> out;
  ASSERT_TRUE(EncodeStreetFile(kStreetHeaderText, segments, names, info, {}, out));
  EXPECT_EQ(Text(out), StreetFileParts{}.Bytes());
  // 102 bytes come before the name count, 2 hold it, and the title and parameter blocks take 100
  // each.
  EXPECT_EQ(out.size(), 304u);

  info.mileage = 1e300;  // far more than 99 characters
  EXPECT_FALSE(EncodeStreetFile(kStreetHeaderText, segments, names, info, {}, out));
  // The vector held 304 bytes from the call before. A refusal empties it, so an old file cannot be
  // mistaken for a new one.
  EXPECT_TRUE(out.empty());
  uint8_t small[303];
  // With the defaults back, the buffer, one byte short of the 304 needed, is what causes the
  // refusal.
  info = DefaultMapInfo();
  EXPECT_FALSE(EncodeStreetFileHead(kStreetHeaderText, segments, names, info, small));
}

TEST(StreetFileEncoder, TheLayoutOfFullTables) {
  static SegmentTable segments{};
  static NameTable names{};
  segments.lastSegment = 4000;
  names.lastName = 1500;
  // The offsets follow from the two last indices: 4001 records of 12 bytes make 48012, 1501 names
  // of 30 make 45030, and the address records begin at 93346.
  const StreetFileLayout layout = StreetFileLayoutOf(segments, names);
  EXPECT_EQ(layout.nameCountOffset, 102 + 12 * 4001);
  EXPECT_EQ(layout.titleOffset, 104 + 12 * 4001 + 30 * 1501);
  EXPECT_EQ(layout.addressRecordsOffset, 304 + 12 * 4001 + 30 * 1501);
  EXPECT_EQ(static_cast<std::size_t>(layout.addressRecordsOffset), kLargestStreetFileHead);
}

// Two different maps encoded and loaded side by side, in two threads: no
// state is shared between them.
TEST(StreetFileEncoder, TwoMapsAtOnce) {
  static SmallMap first;
  static SmallMap second;
  // The maps differ in a segment, a name and the title, the three things roundTrip compares, so a
  // mix-up between the threads would show in one of them.
  second.segments.records[2].coord1 = 4321;
  std::strcpy(second.names.entries[1], "ELM RD");
  std::strcpy(second.info.title, "Other");
  // The outcome is handed back through `same` and checked on the main thread. The loop ends at the
  // first round that fails, and the flag stays false.
  auto roundTrip = [](const SmallMap& map, bool& same) {
    same = true;
    for (int i = 0; i < 200 && same; ++i) {
      std::vector<uint8_t> bytes;
      same = EncodeStreetFile(kStreetHeaderText, map.segments, map.names, map.info, {}, bytes);
      MemoryByteSource in(bytes);
      // Plain statics would be one pair of tables shared by both threads. With thread_local each
      // thread loads into its own pair, which it reuses from round to round.
      static thread_local SegmentTable segments;
      static thread_local NameTable names;
      MapInfo info{};
      StreetFileLoad load;
      same = same && LoadStreetFile(in, segments, names, info, load) == LoadResult::ok;
      same = same && std::memcmp(segments.records, map.segments.records, 3 * sizeof(StreetSegment)) == 0 &&
             std::strcmp(names.entries[1], map.names.entries[1]) == 0 && std::strcmp(info.title, map.info.title) == 0;
    }
  };
  bool firstSame = false, secondSame = false;
  std::thread other([&] { roundTrip(second, secondSame); });
  roundTrip(first, firstSame);
  // The join must come before secondSame is read, as the other thread writes it until then.
  other.join();
  EXPECT_TRUE(firstSame);
  EXPECT_TRUE(secondSame);
}

TEST(AddressTail, RecordsReadInPlace) {
  // Two records of 20 bytes and a piece of 5. The explicit length keeps the zero bytes, at which a
  // plain literal would end.
  const std::string tail = AddressBytes(120, "N", 198, "", "54021") + AddressBytes(7, "S", 0, ".", ".") +
                           std::string("\x05\0\0\0X", 5);
  AddressRecord record;
  ASSERT_TRUE(ReadAddressRecordAt(Span(tail), 0, record));
  EXPECT_EQ(record.firstAddress, 120);
  EXPECT_STREQ(record.firstSuffix, "N");
  EXPECT_EQ(record.secondAddress, 198);
  EXPECT_STREQ(record.zipCode, "54021");
  ASSERT_TRUE(ReadAddressRecordAt(Span(tail), 1, record));
  EXPECT_EQ(record.firstAddress, 7);
  // Cut short: the blank record with its first five bytes replaced.
  EXPECT_FALSE(ReadAddressRecordAt(Span(tail), 2, record));
  EXPECT_EQ(record.firstAddress, 5);
  EXPECT_EQ(std::string(record.firstSuffix, 3), std::string("X\0\0", 3));
  EXPECT_EQ(record.secondAddress, 0);
  EXPECT_STREQ(record.secondSuffix, ".");
  EXPECT_STREQ(record.zipCode, ".");
  for (int index : {3, 3276, -1}) {
    // The 99 shows that a failed read still overwrites the record with the blank one. Index 3
    // would begin at byte 60 of a 45-byte tail.
    record.firstAddress = 99;
    EXPECT_FALSE(ReadAddressRecordAt(Span(tail), index, record));
    EXPECT_EQ(record.firstAddress, 0);
    EXPECT_STREQ(record.zipCode, ".");
  }
}

TEST(MapInfoText, ParsedFromBytes) {
  // The lines are taken by position, so the empty fifth line still stands for the mileage and
  // gives 0. The last line has two of its three speeds, and the third becomes 0.
  const std::string text = "Town of Nowhere\r\n2.5e1\n-5 12\n0.30\n\n1 2\n";
  const MapInfo info = ParseMapInfoText(Span(text));
  EXPECT_STREQ(info.title, "Town of Nowhere");
  EXPECT_EQ(info.mileageScale, 25.0);
  EXPECT_EQ(info.boundary1, -5);
  EXPECT_EQ(info.boundary2, 12);
  EXPECT_EQ(info.travelCost, 0.30);
  EXPECT_EQ(info.mileage, 0.0);
  EXPECT_EQ(info.speedHighway, 1.0);
  EXPECT_EQ(info.speedSurface, 2.0);
  EXPECT_EQ(info.speedOther, 0.0);

  // A file that ends early: the missing lines count as empty, not default.
  const MapInfo three = ParseMapInfoText(Span("T\n3\n4\n"));
  EXPECT_STREQ(three.title, "T");
  EXPECT_EQ(three.boundary1, 4);
  EXPECT_EQ(three.boundary2, 0);
  EXPECT_EQ(three.travelCost, 0.0);
  EXPECT_EQ(three.speedOther, 0.0);

  // Starting from the defaults shows what a short line does: "12" sets the first boundary and
  // turns the second from 32000 into 0. The title is cut to 80 characters.
  MapInfo line = DefaultMapInfo();
  ParseMapInfoLine(0, std::string(100, 'x') + "\n", line);
  EXPECT_EQ(std::string(line.title), std::string(80, 'x'));
  ParseMapInfoLine(2, "12\n", line);
  EXPECT_EQ(line.boundary1, 12);
  EXPECT_EQ(line.boundary2, 0);
}

TEST(MapInfoText, FormattedWhole) {
  std::string out;
  FormatMapInfoText(DefaultMapInfo(), out);
  EXPECT_EQ(out,
            "  \r\n1.00   (mileage scale) \r\n32000 32000  (boundaries) \r\n0.25   (travel cost  $/mile) \r\n"
            "30.00   (mileage   mi/gal)\r\n10.00 30.00 55.00  (speed: Highway, surface street, other) \r\n");
}

// The buffer is static, so it outlives the call, but the next call overwrites it: use a result
// before parsing another line. classNumber goes in and out, carrying the class number to lines
// that have none. The text must fit the line buffer with its zero byte.
StreetLine Parsed(std::string text, int& classNumber) {
  static char line[kStreetLineBufferSize];
  std::strcpy(line, text.c_str());
  StreetLine parsed;
  EXPECT_EQ(ParseStreetLine(line, classNumber, parsed), LineError::none) << text;
  return parsed;
}

// The coordinates a check must look at again: those outside -32768..32767
// and those too long to tell from 32 bits (ten characters or more), as the
// bits of the layout, coordinate k + 1 in bit k.
TEST(StreetLines, TheCoordinatesToLookAt) {
  struct Case {
    const char* line;
    int bits;
  };
  const Case kCases[] = {
      {"-32768 32767 0 -0 5 A\n", 0},
      {"-32769 32768 99999 -99999 5 A\n", 0xF},
      {"1 2 000000001 3 5 A\n", 0},            // nine characters: 32 bits tell
      {"1 2 0000000001 3 5 A\n", 0x4},         // ten: looked at, though within
      {"1 2 3 4294934528 5 A\n", 0x8},         // ten digits whose 32 bits read -32768
      {"-2147483648 2147483647 4 5 5 A\n", 0x3},
  };
  for (const Case& c : kCases) {
    int classNumber = 0;
    EXPECT_EQ(Parsed(c.line, classNumber).layout.coordinatesToLookAt, c.bits) << c.line;
  }
}

TEST(StreetLines, AddedToTheTables) {
  static SegmentTable segments;
  static NameTable names;
  segments.records[0].classBits = 0x8080;  // bits that adding keeps
  StartStreetTables(segments, names);
  int classNumber = 0;
  // A ditto mark needs an earlier name. The refusal leaves the tables empty, so the next line
  // becomes segment 0.
  EXPECT_EQ(AddStreetLine(Parsed("1 2 3 4 5 \"\n", classNumber), segments, names), AddLineResult::dittoWithoutName);
  EXPECT_EQ(segments.lastSegment, -1);
  EXPECT_EQ(AddStreetLine(Parsed("120 340 180 340 12b MAIN ST\r\n", classNumber), segments, names),
            AddLineResult::taken);
  EXPECT_EQ(AddStreetLine(Parsed("180 340 240 340 c \"\n", classNumber), segments, names), AddLineResult::taken);
  EXPECT_EQ(segments.lastSegment, 1);
  EXPECT_EQ(names.lastName, 0);
  EXPECT_STREQ(names.entries[0], "MAIN ST");
  const StreetSegment& first = segments.records[0];
  EXPECT_EQ(first.coord1, 120);  // x1
  EXPECT_EQ(first.coord2, 340);  // y1
  EXPECT_EQ(first.coord3, 180);  // x2
  EXPECT_EQ(first.coord4, 340);  // y2
  EXPECT_EQ(first.classBits, 0x8080 | 0x020C);
  EXPECT_EQ(segments.records[1].nameIndex, 0);
  // The mask 0x0F7F picks out the class number (bits 0 to 6) and the letter (bits 8 to 11), the
  // bits that adding sets. The word "c" has no number, so 12 stays: 0x030C.
  EXPECT_EQ(segments.records[1].classBits & 0x0F7F, 0x030C);  // the class number carried on

  segments.lastSegment = 4000;
  EXPECT_EQ(StreetTablesRoom(segments, names), AddLineResult::segmentLimit);
  EXPECT_EQ(AddStreetLine(Parsed("1 2 3 4 5 X\n", classNumber), segments, names), AddLineResult::segmentLimit);
  // There is room for segments again, but all 1501 names are in use. The new name is refused
  // before the segment is counted, so lastSegment stays 10.
  segments.lastSegment = 10;
  names.lastName = 1500;
  EXPECT_EQ(AddStreetLine(Parsed("1 2 3 4 5 X\n", classNumber), segments, names), AddLineResult::nameLimit);
  EXPECT_EQ(segments.lastSegment, 10);
}

TEST(StreetLines, TheWholeTextFormatted) {
  static SmallMap map;
  const std::string tail = AddressBytes(100, "N", 198, " ", "54021");
  std::string text;
  // The tail has one record for three segments, so the later lines get no bar. A suffix of one
  // blank is written as ".", and a segment with the same name index as the one before gets a ditto
  // mark.
  FormatStreetText(map.segments, map.names, true, Span(tail), text);
  EXPECT_EQ(text,
            "  120   340   180   340    12b MAIN ST | 100 N 198 . 54021 \r\n"
            "  180   340   240   340    12b \"\r\n"
            "   -5     7    -5   900     3  OAK AVE\r\n");
  std::string plain;
  FormatStreetText(map.segments, map.names, false, {}, plain);
  EXPECT_EQ(plain.find('|'), std::string::npos);
  EXPECT_EQ(plain.size(), text.size() - std::string(" | 100 N 198 . 54021 ").size());
}

TEST(MemorySource, ReadsAsAFileWould) {
  const std::string bytes = "abcdef";
  MemoryByteSource in(Span(bytes));
  uint8_t buffer[4];
  EXPECT_EQ(in.Read(buffer, 4), 4);
  EXPECT_EQ(in.Position(), 4);
  // A short read is no error: 2 of the 4 bytes asked for are left. The rest of the buffer keeps
  // old bytes, so the next check looks at two.
  EXPECT_EQ(in.Read(buffer, 4), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ef");
  EXPECT_EQ(in.Read(buffer, 4), 0);
  EXPECT_EQ(in.Position(), 6);
}

}  // namespace
}  // namespace street
