// A street file as mapdump reads it: its refusals as errors, what it
// changes or drops as warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"
#include "support/street_file_builder.h"

namespace {

using street_test::AddressBytes;
using street_test::Block;
using street_test::Entry;
using street_test::Record;
using street_test::StreetFileParts;

// Three segments in a loop, (0,0) (10,0) (10,10), named A, B and C, with
// their address records.
StreetFileParts Loop() {
  // The class bits hold the class number in the low byte and a letter code in the byte above it:
  // 0x0203 is number 3 with letter code 2, and 0x0A7F is number 127, the highest there is, with
  // letter code 10.
  StreetFileParts parts;
  // The count words hold the index of the last entry, not the number of entries: 2 means three
  // segments, and -1 would mean none.
  parts.lastSegment = 2;
  // Record words: x1, x2, y1, y2, name index, class bits.
  parts.records = Record(0, 10, 0, 0, 0, 0x0203) + Record(10, 10, 0, 10, 1, 0x0005) + Record(10, 0, 10, 0, 2, 0x0A7F);
  parts.lastName = 2;
  // Every entry is used by one segment. An entry that no segment names draws a warning, and then
  // the unchanged file would no longer read without diagnostics.
  parts.names = Entry("A") + Entry("B") + Entry("C");
  // One record of 20 bytes per segment, in segment order. The second is a blank record, numbers of
  // 0 and texts of ".", which means no address and draws no warning.
  parts.tail = AddressBytes(100, "N", 198, "N", "54021") + AddressBytes(0, ".", 0, ".", ".") +
               AddressBytes(1, "S", 2, "S", "54022");
  return parts;
}

// Reads the bytes as a map input without map information and returns the diagnostics as text, in
// the order reported. Tests compare the whole list, so an extra diagnostic fails them as a missing
// one does. The map is handed over only when the caller passes `out`.
std::vector<std::string> Check(const std::string& bytes, streetmap::StreetMap* out = nullptr) {
  streetmap::DiagnosticList report;
  streetmap::StreetMap map = streetmap::ReadMapInput(bytes, "s.str", std::nullopt, "", report);
  std::vector<std::string> lines;
  for (const auto& item : report.Items()) lines.push_back(streetmap::FormatDiagnostic(item));
  if (out != nullptr) *out = std::move(map);
  return lines;
}

// The base of the other tests: since the unchanged file gives no diagnostics, what a changed one
// reports comes from its change alone.
TEST(StreetFileCheck, ARightFileReadsWhole) {
  streetmap::StreetMap map;
  EXPECT_EQ(Check(Loop().Bytes(), &map), std::vector<std::string>{});
  EXPECT_EQ(map.source, streetmap::MapSourceKind::streetFile);
  EXPECT_EQ(map.headerText, "Street File Version 2.0");
  ASSERT_EQ(map.SegmentCount(), 3);
  EXPECT_EQ(map.NameCount(), 3);
  EXPECT_EQ(map.segments->records[1].coord4, 10);
  EXPECT_EQ(map.segments->records[2].classBits, 0x0A7F);
  ASSERT_EQ(map.addresses.size(), 3u);
  EXPECT_EQ(map.addresses[0].firstAddress, 100);
  EXPECT_STREQ(map.addresses[2].zipCode, "54022");
  EXPECT_STREQ(map.addresses[1].firstSuffix, ".");
}

// A file may end right after its parameter block without a warning, while a tail that holds
// records for only some of the segments draws one.
TEST(StreetFileCheck, WithoutATailThereAreNoAddresses) {
  StreetFileParts parts = Loop();
  parts.tail.clear();
  streetmap::StreetMap map;
  EXPECT_EQ(Check(parts.Bytes(), &map), std::vector<std::string>{});
  EXPECT_TRUE(map.addresses.empty());
}

// A changed file with the full list of its diagnostics in order; `what` names the case when the
// comparison fails.
struct FileCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> expected;
};

// Applies one change to a fresh Loop(), so that no case sees the change of another. It takes a
// plain function pointer, to which only lambdas without captures convert.
StreetFileParts With(void (*change)(StreetFileParts&)) {
  StreetFileParts parts = Loop();
  change(parts);
  return parts;
}

TEST(StreetFileCheck, Refusals) {
  // The cuts count on the layout of this file: header block at 0, segment count word at 100, three
  // records of 12 bytes at 102, name count word at 138, three entries of 30 bytes at 140, title
  // block at 230, parameter block at 330, address records from 430. So 102 + 30 leaves 30 of the
  // 36 record bytes, and 138 + 2 + 50 leaves 50 of the 90 name bytes. A segment or name added to
  // Loop() moves these offsets.
  const std::string whole = Loop().Bytes();
  // A refusal stands alone: each case expects one error and no warnings. The range of a count word
  // is told before any lack of entries: with 4001 in the word the file is also too short for 4002
  // records, yet the error names the word.
  const FileCase cases[] = {
      {"version 2.01", With([](StreetFileParts& p) { p.header = "Street File Version 2.01"; }).Bytes(),
       {"s.str: error: not a version 1.0 or 2.0 file: the fourth word of the header text is \"2.01\""}},
      {"a header of 23 bytes", whole.substr(0, 23), {"s.str: error: the file ends inside the header block"}},
      {"a header cut short", "Street File Version 2.0" + std::string(60, '\0'),
       {"s.str: error: the file ends inside the header block"}},
      {"no segment count", whole.substr(0, 101), {"s.str: error: the file ends inside the segment count word"}},
      {"segments cut short", whole.substr(0, 102 + 30), {"s.str: error: the file ends inside the segment records (3 expected)"}},
      {"4002 segments", With([](StreetFileParts& p) { p.lastSegment = 4001; }).Bytes(),
       {"s.str: error: the segment count word holds 4001: a street file holds 0 to 4001 segments"}},
      {"a name count of -2", With([](StreetFileParts& p) { p.lastName = -2; }).Bytes(),
       {"s.str: error: the name count word holds -2: a street file holds 0 to 1501 names"}},
      {"names cut short", whole.substr(0, 138 + 2 + 50), {"s.str: error: the file ends inside the name entries (3 expected)"}},
      {"a name without its zero byte", With([](StreetFileParts& p) { p.names = Entry("A") + std::string(30, 'B') + Entry("C"); }).Bytes(),
       {"s.str: error: a name entry has no zero byte"}},
      {"a title without its zero byte", With([](StreetFileParts& p) { p.titleBlock = std::string(100, 'T'); }).Bytes(),
       {"s.str: error: the title block has no zero byte"}},
      {"the title block cut short", whole.substr(0, 230 + 40), {"s.str: error: the file ends inside the title block"}},
      {"the parameter block cut short", whole.substr(0, 330 + 40), {"s.str: error: the file ends inside the parameter block"}},
      {"seven parameters", With([](StreetFileParts& p) { p.parameterBlock = Block("1.0 1 2 0.25 30.0 10.0 30.0"); }).Bytes(),
       {"s.str: error: the parameter block holds fewer than 8 numbers"}},
  };
  for (const FileCase& c : cases) EXPECT_EQ(Check(c.bytes), c.expected) << c.what;
}

// Only the header tells a street file: a file whose header text begins
// with another word is read as a street text, and refused as a street file
// by the reader that takes nothing else (dump's).
TEST(StreetFileCheck, AHeaderOfAnotherFirstWordIsNoStreetFile) {
  const std::string bytes = With([](StreetFileParts& p) { p.header = "street File Version 2.0"; }).Bytes();
  streetmap::StreetMap map;
  const std::vector<std::string> asText = Check(bytes, &map);
  EXPECT_EQ(map.source, streetmap::MapSourceKind::streetText);
  ASSERT_FALSE(asText.empty());
  EXPECT_EQ(asText[0].rfind("s.str:1:", 0), 0u) << asText[0];
  streetmap::DiagnosticList report;
  streetmap::ReadStreetFileMap(bytes, "s.str", report);
  ASSERT_EQ(report.Items().size(), 1u);
  EXPECT_EQ(streetmap::FormatDiagnostic(report.Items()[0]),
            "s.str: error: not a valid street file: the header text does not begin with the word \"Street\"");
}

TEST(StreetFileCheck, WhatMapdumpChanges) {
  // Offsets into the records count 12 bytes per segment, with the name index at byte 8 and the
  // class bits at byte 10, low byte first. So 22 is the class bits of segment 2, where 0x85 0x80
  // reads as 0x8085 and keeps 0x0005, and 32 is the name index of segment 3. That index is given
  // with an explicit length because its second byte is zero, where a plain literal would end.
  const FileCase cases[] = {
      {"version 1.0", With([](StreetFileParts& p) { p.header = "Street Map Release 1.0"; }).Bytes(), {}},
      {"letter code 12", With([](StreetFileParts& p) { p.records.replace(10, 2, "\x03\x0C"); }).Bytes(),
       {"s.str: warning: segment 1: class letter code 12 stands for no letter a to j and is written as none"}},
      {"bits that carry nothing", With([](StreetFileParts& p) { p.records.replace(22, 2, "\x85\x80"); }).Bytes(),
       {"s.str: warning: segment 2: class bits 0x8080 carry nothing and are dropped"}},
      {"a name index out of range",
       With([](StreetFileParts& p) { p.records.replace(32, 2, std::string("\x07\x00", 2)); }).Bytes(),
       {"s.str: warning: segment 3: name index 7 names no entry (the entries are 0 to 2): it is written with an "
        "empty name",
        "s.str: warning: name entry 2 \"C\" is used by no segment: a rebuild from its street text drops it"}},
      {"names that do not read back",
       With([](StreetFileParts& p) { p.names = Entry("A\"") + Entry("B | 1") + Entry(" C"); }).Bytes(),
       {"s.str: warning: name entry 0 \"A\"\" holds a double quote: its street text line reads back as a ditto mark",
        "s.str: warning: name entry 1 \"B | 1\" holds a bar: its street text line reads back with another name or "
        "address part",
        "s.str: warning: name entry 2 \" C\" begins with whitespace, which its street text line loses"}},
      {"a title with a CR", With([](StreetFileParts& p) { p.titleBlock = Block("Town\r\nmore"); }).Bytes(),
       {"s.str: warning: the title holds a carriage return: it is cut there, and \"^Jmore\" after it is dropped"}},
      {"a title of 81", With([](StreetFileParts& p) { p.titleBlock = Block(std::string(81, 't')); }).Bytes(),
       {"s.str: warning: the title is longer than 80 characters: a rebuild from its map information keeps 80"}},
      {"a title of 96", With([](StreetFileParts& p) { p.titleBlock = Block(std::string(96, 't')); }).Bytes(),
       {"s.str: warning: the title is longer than 95 characters: it is cut to its first 95"}},
      {"a tail that ends inside a record", With([](StreetFileParts& p) { p.tail.resize(50); }).Bytes(),
       {"s.str: warning: segment 3: the address records end inside its record: the 10 bytes it lacks read as blank"}},
      {"a tail of two records", With([](StreetFileParts& p) { p.tail.resize(40); }).Bytes(),
       {"s.str: warning: segments 3 to 3 have no address record: they have no address information"}},
      {"records past the last segment", With([](StreetFileParts& p) { p.tail += std::string(30, '\0'); }).Bytes(),
       {"s.str: warning: 2 address records past the last segment are ignored"}},
      {"parameters with more than two decimals",
       With([](StreetFileParts& p) { p.parameterBlock = Block("1.000000 32000 32000 0.255000 30.000000 10.000000 30.000000 55.000000 "); }).Bytes(),
       {"s.str: warning: the travel cost 0.255 is written to the map information file with two decimals: 0.26"}},
      {"address texts that do not read back",
       With([](StreetFileParts& p) {
         // A suffix field has room for three bytes, so "NOR" leaves none for the zero byte. The
         // ".X" in the second record tells it from a blank record, which draws no warning.
         p.tail = AddressBytes(1, "NOR", 2, "S", "54021") + AddressBytes(0, ".X", 0, ".", ".") +
                  AddressBytes(3, "N", 4, "S", "5 021");
       }).Bytes(),
       {"s.str: warning: segment 1: the first suffix \"NOR\" fills its field without a zero byte: its street text "
        "reads back as \"NO\"",
        "s.str: warning: segment 2: its address record holds only numbers of 0 and texts that begin with \".\": "
        "mapdump writes no address part for it",
        "s.str: warning: segment 3: the zip code \"5 021\" holds whitespace, which mapdump takes out"}},
      {"the same segment twice",
       With([](StreetFileParts& p) {
         p.lastSegment = 3;
         // Runs from (10,0) to (0,0), which is segment 1 with its ends swapped: direction does not
         // count in the comparison.
         p.records += Record(10, 0, 0, 0, 2, 0);
         // Without this the three address records would leave segment 4 without one, and a second
         // warning would join the list.
         p.tail.clear();
       }).Bytes(),
       {"s.str: warning: segment 4: the same segment as segment 1"}},
  };
  for (const FileCase& c : cases) EXPECT_EQ(Check(c.bytes), c.expected) << c.what;
}

// A street file whose tail is cut keeps the present bytes of the last
// record over the blank record.
TEST(StreetFileCheck, ACutRecordKeepsItsPresentBytes) {
  StreetFileParts parts = Loop();
  parts.tail.resize(40 + 4);  // record 3: its first number only
  streetmap::StreetMap map;
  Check(parts.Bytes(), &map);
  ASSERT_EQ(map.addresses.size(), 3u);
  // The number 1 lies in the 4 bytes that are left; the suffix "S" and the zip code "54022" are
  // cut off, and the texts of the blank record show in their place.
  EXPECT_EQ(map.addresses[2].firstAddress, 1);
  EXPECT_STREQ(map.addresses[2].firstSuffix, ".");
  EXPECT_STREQ(map.addresses[2].zipCode, ".");
}

}  // namespace
