// What check finds in a map's address ranges that leaves an address
// unfindable, on a street text and on the street file built from it, and
// that only check looks for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/street_file_codec.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"
#include "streetmap/streetmap_fixture.h"

namespace {

using streetmap::AddressChecks;

// A fault expected at a line (the segment of the same number) and column.
struct Expected {
  int line;
  int column;
  std::string message;  // names another segment as "line N"
};

struct AddressCase {
  const char* name;
  std::string text;  // one segment a line
  std::vector<Expected> faults;
};

// The diagnostics of a reading that looks for address faults and are not
// in one that does not, formatted; the second is a subsequence of the first.
std::vector<std::string> AddressWarnings(const std::vector<streetmap::Diagnostic>& with,
                                         const std::vector<streetmap::Diagnostic>& without) {
  std::vector<std::string> added;
  std::size_t next = 0;
  for (const streetmap::Diagnostic& item : with) {
    const std::string line = streetmap::FormatDiagnostic(item);
    if (next < without.size() && streetmap::FormatDiagnostic(without[next]) == line) {
      ++next;
    } else {
      added.push_back(line);
    }
  }
  EXPECT_EQ(next, without.size());
  return added;
}

std::vector<std::string> TextWarnings(const std::string& text, streetmap::StreetMap* out = nullptr) {
  streetmap::DiagnosticList with;
  streetmap::DiagnosticList without;
  streetmap::StreetMap map = streetmap::ReadStreetTextMap(text, "streets.txt", std::nullopt, "", with,
                                                          streetmap::LimitCut::refuse, {}, AddressChecks::run);
  streetmap::ReadStreetTextMap(text, "streets.txt", std::nullopt, "", without);
  EXPECT_EQ(with.ErrorCount(), 0);
  if (out != nullptr) *out = std::move(map);
  return AddressWarnings(with.Items(), without.Items());
}

std::vector<std::string> FileWarnings(const std::string& bytes) {
  streetmap::DiagnosticList with;
  streetmap::DiagnosticList without;
  streetmap::ReadStreetFileMap(bytes, "s.str", with, AddressChecks::run);
  streetmap::ReadStreetFileMap(bytes, "s.str", without);
  EXPECT_EQ(with.ErrorCount(), 0);
  return AddressWarnings(with.Items(), without.Items());
}

// The street file build --addresses writes for the map.
std::string StreetFileOf(const streetmap::StreetMap& map) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info,
                                       map.addresses, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// Coordinates are hundredths of a degree of longitude and latitude; the
// names are in CP437 (0x8E is Ä, 0x99 Ö), shown in the messages in UTF-8.
const AddressCase kCases[] = {
    {"AgainstItsChain",
     // The third segment is drawn westward: its numbers fall as drawn and
     // rise along the street.
     "1800 5930 1802 5930 3 STORGATAN | 1 . 19 . 11122\n"
     "1802 5930 1804 5930 3 \" | 39 . 21 . 11122\n"
     "1806 5930 1804 5930 3 \" | 59 . 41 . 11122\n"
     "1806 5930 1808 5930 3 \" | 61 . 79 . 11122\n",
     {{2, 27,
       "address range 39 to 21 runs against the \"STORGATAN\" segments it joins end to end: 3 of the chain's 4 "
       "ranges run the other way"}}},
    {"TheChainRunsOnThroughASegmentWithoutAddresses",
     "0 0 10 0 3 VASAGATAN | 1 . 9 . 11120\n"
     "10 0 20 0 3 \"\n"
     "20 0 30 0 3 \" | 21 . 29 . 11120\n"
     "30 0 40 0 3 \" | 39 . 31 . 11120\n",
     {{4, 17,
       "address range 39 to 31 runs against the \"VASAGATAN\" segments it joins end to end: 2 of the chain's 3 "
       "ranges run the other way"}}},
    {"AgainstTheOthersOfALoop",
     "0 0 10 0 3 RINGVAGEN | 1 . 9 . 11860\n"
     "10 0 10 10 3 \" | 11 . 19 . 11860\n"
     "10 10 0 10 3 \" | 21 . 29 . 11860\n"
     "0 10 0 0 3 \" | 39 . 31 . 11860\n",
     {{4, 16,
       "address range 39 to 31 runs against the \"RINGVAGEN\" segments it joins end to end: 3 of the chain's 4 "
       "ranges run the other way"}}},
    {"AForkEndsTheChains",
     // Three ends of HAMNGATAN at (10, 0): no chain passes the fork.
     "0 0 10 0 3 HAMNGATAN | 1 . 9 . 11147\n"
     "10 0 20 0 3 \" | 11 . 19 . 11147\n"
     "10 0 10 10 3 \" | 39 . 31 . 11147\n",
     {}},
    {"OverlapOnOneStreetAndZipCode",
     // Lines 1 and 2 share only the number 50; line 4 is in another zip
     // code; line 3 repeats the name in an entry of its own.
     "1800 5940 1802 5940 3 DROTTNINGGATAN | 2 . 50 . 11151\n"
     "1802 5940 1804 5940 3 \" | 50 . 98 . 11151\n"
     "1790 5950 1792 5950 3 DROTTNINGGATAN | 90 . 120 . 11151\n"
     "1790 5960 1792 5960 3 DROTTNINGGATAN | 2 . 50 . 11152\n",
     {{2, 27,
       "address range 50 to 98 overlaps 90 to 120 of line 3, on the same street \"DROTTNINGGATAN\" in zip code "
       "\"11151\""},
      {3, 40,
       "address range 90 to 120 overlaps 50 to 98 of line 2, on the same street \"DROTTNINGGATAN\" in zip code "
       "\"11151\""}}},
    {"AHouseNumberInsideARange",
     "1800 5940 1802 5940 3 SVEAV\x8EGEN | 48 . 2 . 11134\n"
     "1802 5940 1804 5940 3 \" | 50 . 98 . 11134\n"
     "1810 5950 1810 5951 3 SVEAV\x8EGEN | 20 . 20 . 11134\n",
     {{1, 35,
       "address range 48 to 2 overlaps 20 to 20 of line 3, on the same street \"SVEAVÄGEN\" in zip code "
       "\"11134\""},
      {3, 35,
       "address range 20 to 20 overlaps 48 to 2 of line 1, on the same street \"SVEAVÄGEN\" in zip code "
       "\"11134\""}}},
    {"EachRangeOfAnOverlapIsNamed",
     "1830 5930 1832 5930 3 BIRGER JARLSGATAN | 2 . 20 . 11434\n"
     "1832 5930 1834 5930 3 \" | 8 . 10 . 11434\n"
     "1840 5940 1842 5940 3 BIRGER JARLSGATAN | 2 . 98 . 11434\n",
     {{1, 43,
       "address range 2 to 20 overlaps 2 to 98 of line 3, on the same street \"BIRGER JARLSGATAN\" in zip code "
       "\"11434\""},
      {2, 27,
       "address range 8 to 10 overlaps 2 to 98 of line 3, on the same street \"BIRGER JARLSGATAN\" in zip code "
       "\"11434\""},
      {3, 43,
       "address range 2 to 98 overlaps 2 to 20 of line 1, on the same street \"BIRGER JARLSGATAN\" in zip code "
       "\"11434\""}}},
    {"ARangeOnAZeroLengthSegment",
     // Line 2 has a zip code and no range.
     "1810 5920 1810 5920 3 SLUSSEN | 1 . 9 . 11130\n"
     "1812 5920 1812 5920 3 TORGET | 0 . 0 . 11130\n",
     {{1, 33, "address range 1 to 9 is on a zero-length segment at (1810, 5920)"}}},
    {"AZipCodeNotOfFiveDigits",
     "1820 5910 1822 5910 3 G\x99TGATAN | 1 . 29 . 11621\n"
     "1822 5910 1824 5910 3 \" | 31 . 59 . 11621\n"
     "1824 5910 1826 5910 3 \" | 61 . 89 . 0150\n"
     "1826 5910 1828 5910 3 \" | 91 . 119 . 11622\n",
     {{3, 37, "zip code \"0150\" is not five digits, as 3 of the map's 4 zip codes are"}}},
    {"ZipCodesOfFourDigitsWhereMostAre",
     "1070 5990 1072 5990 3 KARL JOHANS GATE | 1 . 19 . 0154\n"
     "1072 5990 1074 5990 3 \" | 21 . 39 . 0155\n"
     "1074 5990 1076 5990 3 \" | 41 . 59 . 11122\n",
     {}},
    {"ATidyMap",
     // The second segment is drawn westward, its numbers rising along the
     // street; the third has no address part.
     "1800 5930 1802 5930 3 STORGATAN | 1 . 19 . 11122\n"
     "1804 5930 1802 5930 3 \" | 39 . 21 . 11122\n"
     "1804 5930 1806 5930 3 \"\n"
     "1800 5930 1800 5932 5 NYBROGATAN | 2 . 18 . 11439\n",
     {}},
};

class AddressFaults : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressFaults, OnTheStreetText) {
  std::vector<std::string> expected;
  for (const Expected& fault : GetParam().faults) {
    expected.push_back("streets.txt:" + std::to_string(fault.line) + ":" + std::to_string(fault.column) +
                       ": warning: " + fault.message);
  }
  EXPECT_EQ(TextWarnings(GetParam().text), expected);
}

TEST_P(AddressFaults, OnTheStreetFile) {
  streetmap::StreetMap map;
  TextWarnings(GetParam().text, &map);
  std::vector<std::string> expected;
  for (const Expected& fault : GetParam().faults) {
    std::string message = fault.message;
    const std::size_t line = message.find("of line ");
    if (line != std::string::npos) message.replace(line, 8, "of segment ");
    expected.push_back("s.str: warning: segment " + std::to_string(fault.line) + ": " + message);
  }
  EXPECT_EQ(FileWarnings(StreetFileOf(map)), expected);
}

INSTANTIATE_TEST_SUITE_P(Check, AddressFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(AddressFaults, AStreetFileWithoutAddressRecordsHasNone) {
  streetmap::StreetMap map;
  TextWarnings(kCases[0].text, &map);
  map.addresses.clear();
  EXPECT_EQ(FileWarnings(StreetFileOf(map)), std::vector<std::string>{});
}

}  // namespace

namespace street_test {
namespace {

// What check tells that the address checks add to the reading's warnings.
bool HasAddressWarning(const std::string& err) {
  return err.find("address range ") != std::string::npos || err.find("is not five digits") != std::string::npos;
}

TEST_F(StreetmapTest, CheckOfTheExampleFindsNoAddressFaults) {
  BuildExampleWithMapgen();
  CommandResult text = Streetmap({"check", "streets.txt", "-i", "mapinfo.txt"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_FALSE(HasAddressWarning(text.err)) << text.err;
  CommandResult file = Streetmap({"check", "town.str"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_NE(file.err.find(" warnings in town.str\n"), std::string::npos) << file.err;
  EXPECT_FALSE(HasAddressWarning(file.err)) << file.err;
}

TEST_F(StreetmapTest, OnlyCheckLooksForAddressFaults) {
  dir_.Write("streets.txt", kCases[0].text);
  const std::string fault =
      "streets.txt:2:27: warning: address range 39 to 21 runs against the \"STORGATAN\" segments it joins end to "
      "end: 3 of the chain's 4 ranges run the other way\n";
  CommandResult check = Streetmap({"check", "streets.txt"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.err.find(fault), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("streetmap: 0 errors, 3 warnings in streets.txt\n"), std::string::npos) << check.err;
  // build prints the reading's warnings alone: the two dangling ends.
  CommandResult build = Streetmap({"build", "streets.txt", "-a", "-o", "s.str"});
  EXPECT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.err,
            "streets.txt:1:1: warning: end point (1800, 5930) meets no other segment\n"
            "streets.txt:4:11: warning: end point (1808, 5930) meets no other segment\n");
  CommandResult strict = Streetmap({"build", "--strict", "streets.txt", "-a", "-o", "s.str"});
  EXPECT_FALSE(HasAddressWarning(strict.err)) << strict.err;
  CommandResult file = Streetmap({"check", "s.str"});
  EXPECT_NE(file.err.find("s.str: warning: segment 2: address range 39 to 21 runs against"), std::string::npos)
      << file.err;
}

}  // namespace
}  // namespace street_test
