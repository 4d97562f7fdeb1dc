/*
 * Fills two shared tables, segments and names, and compares the text made from them byte for byte
 * with lines written out in full. SetTables replaces both tables and has to run before Line, which
 * formats one segment, or Written, which runs the whole writer into memory. The expected text
 * fixes the column widths, the ditto mark for a repeated name, the address part after the bar and
 * the CR LF ending. Address records are given as structures for single lines and as raw bytes for
 * whole files.
 */
#include "mapdump/street_text_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/address_file.h"
#include "common/address_record.h"
#include "common/street_tables.h"
#include "common/street_text_codec.h"
#include "support/memory_file.h"
#include "support/street_file_builder.h"
#include "support/table_builder.h"

namespace mapdump {
namespace {

using street::AddressRecord;
using street::StreetSegment;
using street_test::AddressBytes;
using street_test::MemoryFile;
using street_test::Segment;

street::SegmentTable segments;
street::NameTable names;

void SetTables(const std::vector<StreetSegment>& records, const std::vector<std::string>& entries) {
  // Both tables keep their contents between tests, so they are zeroed first; a name entry that is
  // not set then reads as an empty string.
  std::memset(&segments, 0, sizeof segments);
  std::memset(&names, 0, sizeof names);
  for (std::size_t i = 0; i < records.size(); ++i) segments.records[i] = records[i];
  // The tables hold the index of the last used entry, not a count: three records give 2 and an
  // empty vector gives -1.
  segments.lastSegment = static_cast<int16_t>(records.size()) - 1;
  for (std::size_t i = 0; i < entries.size(); ++i) std::strcpy(names.entries[i], entries[i].c_str());
  names.lastName = static_cast<int16_t>(entries.size()) - 1;
}

std::string Line(int index, const AddressRecord* address = nullptr) {
  char line[street::kStreetLineSize];
  std::size_t length = street::FormatStreetTextLine(segments, names, index, address, line);
  EXPECT_EQ(length, std::strlen(line));
  return std::string(line, length);
}

// The whole file, with the address records given as bytes, or none asked for.
std::string Written(const std::string* addressBytes) {
  MemoryFile out;
  MemoryFile addressSource(addressBytes ? *addressBytes : std::string());
  street::AddressFile addresses;
  addresses.Attach(addressSource);
  AddressRecord current{};
  EXPECT_TRUE(WriteStreetLines(segments, names, addressBytes ? &addresses : nullptr, current, out));
  return out.bytes();
}

AddressRecord Address(long first, const char* firstSuffix, long second, const char* secondSuffix,
                      const char* zip) {
  AddressRecord record{};
  record.firstAddress = static_cast<int32_t>(first);
  // strncpy pads a short text with zeros but adds no terminator when the text fills the field, so
  // a suffix or zip can't be counted on to end in a zero byte.
  std::strncpy(record.firstSuffix, firstSuffix, sizeof record.firstSuffix);
  record.secondAddress = static_cast<int32_t>(second);
  std::strncpy(record.secondSuffix, secondSuffix, sizeof record.secondSuffix);
  std::strncpy(record.zipCode, zip, sizeof record.zipCode);
  return record;
}

TEST(StreetTextWriter, TheOverviewExampleLine) {
  // In 0x020C the low seven bits give 12 and bits 8 to 11 give 2, the letter b, hence 12b.
  SetTables({Segment(120, 340, 180, 340, 0, 0x020C)}, {"MAIN ST"});
  AddressRecord address = Address(100, "N", 198, "N", "54021");
  EXPECT_EQ(Line(0, &address), "  120   340   180   340    12b MAIN ST | 100 N 198 N 54021 \r\n");
  EXPECT_EQ(Line(0), "  120   340   180   340    12b MAIN ST\r\n");
}

TEST(StreetTextWriter, DittoByIndexNotByText) {
  // The second segment repeats index 0 and gets the mark. The third has the same text under index
  // 1 and the fourth returns to 0 after 1, so both names are written out.
  SetTables({Segment(1, 2, 3, 4, 0, 1), Segment(5, 6, 7, 8, 0, 1), Segment(9, 10, 11, 12, 1, 1),
             Segment(9, 10, 11, 12, 0, 1)},
            {"MAIN ST", "MAIN ST"});
  EXPECT_EQ(Written(nullptr),
            "    1     2     3     4     1  MAIN ST\r\n"
            "    5     6     7     8     1  \"\r\n"
            "    9    10    11    12     1  MAIN ST\r\n"
            "    9    10    11    12     1  MAIN ST\r\n");
}

TEST(StreetTextWriter, ClassColumn) {
  struct Case {
    int classBits;
    const char* column;
  };
  // 0x0A7F splits into 127 and letter code 10, which is j. Codes 0 and 12 leave a blank, so the
  // name still starts in the same column.
  const Case cases[] = {
      {0x0003, "    3 "}, {0x0203, "    3b"}, {0x0C03, "    3 "},  // letter codes 0, 2, 12
      {0x0A7F, "  127j"}, {0x0100, "    0a"},
      {0xF08A, "   10 "},  // bit 7 and bits 12 to 15 are not written
  };
  for (const Case& c : cases) {
    SetTables({Segment(0, 0, 0, 0, 0, c.classBits)}, {"OAK"});
    EXPECT_EQ(Line(0), std::string("    0     0     0     0 ") + c.column + " OAK\r\n") << c.classBits;
  }
}

TEST(StreetTextWriter, TheSmallestCoordinateWidensItsColumn) {
  // -32768 needs six characters in a column of five; it is written whole and pushes what follows
  // one place to the right.
  SetTables({Segment(-32768, 32767, -32768, 0, 0, 7)}, {"X"});
  EXPECT_EQ(Line(0), "-32768 32767 -32768     0     7  X\r\n");
}

TEST(StreetTextWriter, NamesKeepTheirBlanks) {
  SetTables({Segment(1, 1, 1, 1, 0, 1), Segment(1, 1, 1, 1, 1, 1)}, {"", "ELM  ST  "});
  AddressRecord address = Address(1, "A", 2, "B", "3");
  EXPECT_EQ(Line(0), "    1     1     1     1     1  \r\n");
  EXPECT_EQ(Line(1, &address), "    1     1     1     1     1  ELM  ST   | 1 A 2 B 3 \r\n");
}

TEST(StreetTextWriter, AddressPartRules) {
  SetTables({Segment(0, 0, 0, 0, 0, 0)}, {"A"});
  const std::string start = "    0     0     0     0     0  A";
  struct Case {
    AddressRecord record;
    const char* tail;
  };
  // With both numbers zero and the texts blank or dotted, the part is left out. One nonzero number
  // brings out all five fields, with a dot for an empty text; whitespace inside a text is dropped,
  // so 5 4 0 becomes 540.
  const Case cases[] = {
      {street::BlankAddressRecord(), "\r\n"},
      {Address(0, "", 0, "", ""), "\r\n"},
      {Address(0, " ", 0, "\t", " . "), "\r\n"},
      {Address(0, ".x", 0, ".", "."), "\r\n"},  // each text begins with "."
      {Address(120, "", 0, "", ""), " | 120 . 0 . . \r\n"},
      {Address(0, ".", 5, ".", "."), " | 0 . 5 . . \r\n"},
      {Address(120, "N", 198, "", "54021"), " | 120 N 198 . 54021 \r\n"},
      {Address(-7, " N", 2147483647, "  ", "5 4 0"), " | -7 N 2147483647 . 540 \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(0, &c.record), start + c.tail);
}

TEST(StreetTextWriter, AddressPartsFromTheAddressFile) {
  SetTables({Segment(1, 2, 3, 4, 0, 0x0102), Segment(5, 6, 7, 8, 0, 0x0102), Segment(9, 9, 9, 9, 1, 0)},
            {"MAIN ST", "OAK"});
  // Record 0 whole, record 1 cut short after its tenth byte, record 2 absent.
  const std::string record1 = AddressBytes(200, "S", 5, "E", "12345");
  // Ten bytes reach through the second address, so 200, S and 5 survive and the missing suffix and
  // zip come out as dots.
  const std::string bytes = AddressBytes(100, "N", 198, "N", "54021") + record1.substr(0, 10);
  EXPECT_EQ(Written(&bytes),
            "    1     2     3     4     2a MAIN ST | 100 N 198 N 54021 \r\n"
            "    5     6     7     8     2a \" | 200 S 5 . . \r\n"
            "    9     9     9     9     0  OAK\r\n");
  // Without address output no line has a bar, whatever the file holds.
  EXPECT_EQ(Written(nullptr),
            "    1     2     3     4     2a MAIN ST\r\n"
            "    5     6     7     8     2a \"\r\n"
            "    9     9     9     9     0  OAK\r\n");
}

TEST(StreetTextWriter, NameIndexOutsideTheTableGivesTheEmptyName) {
  // A first-line ditto of an old file leaves -1; the ditto rule comes first.
  SetTables({Segment(1, 1, 1, 1, -1, 3), Segment(2, 2, 2, 2, -1, 3), Segment(3, 3, 3, 3, 2, 3),
             Segment(4, 4, 4, 4, 1, 3), Segment(5, 5, 5, 5, 32767, 3)},
            {"A", "B"});
  // The second -1 equals the index before it and gets the mark although it names nothing. With
  // lastName at 1, indexes 2 and 32767 are outside and give an empty name, while 1 still gives B.
  EXPECT_EQ(Written(nullptr),
            "    1     1     1     1     3  \r\n"
            "    2     2     2     2     3  \"\r\n"
            "    3     3     3     3     3  \r\n"
            "    4     4     4     4     3  B\r\n"
            "    5     5     5     5     3  \r\n");
  SetTables({Segment(1, 1, 1, 1, 0, 3)}, {});
  EXPECT_EQ(Written(nullptr), "    1     1     1     1     3  \r\n");
}

TEST(StreetTextWriter, NoSegmentsNoLines) {
  SetTables({}, {"A"});
  const std::string noRecords;
  EXPECT_EQ(Written(&noRecords), "");
}

TEST(StreetTextWriter, AFailedWriteStops) {
  SetTables({Segment(1, 1, 1, 1, 0, 3), Segment(2, 2, 2, 2, 0, 3)}, {"A"});
  MemoryFile out;
  // A line here takes 34 bytes, so the first fits under 40 and the second would end at 68. The six
  // bytes left over receive no part of it.
  out.writeLimit = 40;
  AddressRecord current{};
  EXPECT_FALSE(WriteStreetLines(segments, names, nullptr, current, out));
  EXPECT_EQ(out.bytes(), "    1     1     1     1     3  A\r\n");
}

}  // namespace
}  // namespace mapdump
