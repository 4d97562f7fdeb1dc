// streetmap info on street files built by mapgen and laid out by hand.
#include <gtest/gtest.h>

#include "streetmap/streetmap_fixture.h"
#include "support/street_file_builder.h"

namespace street_test {
namespace {

// Two segments of class 12b and one of 7, a title with a CP437 byte (0x81, u
// with diaeresis) and two address records in the tail.
std::string SampleFile() {
  StreetFileParts parts;
  // The last index, not a count: 2 goes with three records, which info prints as "segments: 3".
  // lastName below works the same way, 1 for two names.
  parts.lastSegment = 2;
  // The arguments start with both x values, then both y values, so the extremes here give x -10 to
  // 240 and y 20 to 345. In the last argument 0x0C is class 12 and the 2 above it is the letter b.
  parts.records = Record(120, 180, 340, 340, 0, 0x020C) + Record(180, 240, 340, 345, 0, 0x020C) +
                  Record(-10, 30, 20, 40, 1, 7);
  parts.lastName = 1;
  parts.names = Entry("MAIN ST") + Entry("OAK AVE");
  // The hex escape ends at the h, which is no hex digit; a letter from a to f there would be taken
  // into the escape.
  parts.titleBlock = Block("M\x81hlbach");
  parts.parameterBlock = Block("1.250000 -3000 3000 0.310000 27.500000 55.000000 30.000000 25.000000 ");
  // One filled record and one blank one: info counts both.
  parts.tail = AddressBytes(100, "N", 198, "N", "54021") + kBlankAddress;
  return parts.Bytes();
}

TEST_F(StreetmapTest, InfoAsText) {
  dir_.Write("town.str", SampleFile());
  CommandResult result = Streetmap({"info", "town.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The whole output is compared, so order and number format count too: 1.250000 comes out as
  // 1.25, and class 7 stands before 12b although the file holds the 12b segments first.
  EXPECT_EQ(result.out,
            "version: 2.0\n"
            "segments: 3\n"
            "names: 2\n"
            "bounding box: x -10 to 240, y 20 to 345\n"
            "title: M\xC3\xBChlbach\n"
            "mileage scale: 1.25\n"
            "boundaries: -3000 3000\n"
            "travel cost: 0.31 $/mile\n"
            "mileage: 27.5 mi/gal\n"
            "speeds: 55 30 25 (highway, surface street, other)\n"
            "address records: 2\n"
            "classes: 7 (1) 12b (2)\n");
}

TEST_F(StreetmapTest, InfoAsJson) {
  dir_.Write("town.str", SampleFile());
  CommandResult result = Streetmap({"info", "--json", "town.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Both "segments" parts are needed: 3 is the map's total, 2 the count within class 12b.
  for (const char* part : {"\"segments\": 3", "\"names\": 2", "\"x_min\": -10", "\"y_max\": 345",
                           "\"title\": \"M\xC3\xBChlbach\"", "\"mileage_scale\": 1.25", "\"boundary1\": -3000",
                           "\"address_records\": 2", "\"class\": \"12b\"", "\"segments\": 2"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }
}

TEST_F(StreetmapTest, InfoTitleInAnotherCodePage) {
  dir_.Write("town.str", SampleFile());
  CommandResult result = Streetmap({"info", "--encoding", "ISO-8859-1", "town.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  // 0x81 is a control character in ISO 8859-1: U+0081, C2 81 in UTF-8.
  EXPECT_NE(result.out.find("title: M\xC2\x81hlbach\n"), std::string::npos) << result.out;
}

TEST_F(StreetmapTest, InfoCountsWholeRecordsOfACutTail) {
  StreetFileParts parts;
  parts.lastSegment = 0;
  parts.records = Record(1, 2, 3, 4, 0, 0x0A7F);  // class 127, letter code 10: j
  parts.lastName = 0;
  parts.names = Entry("A");
  // Two whole records and 7 bytes over. The text form reports the remainder, 7, while the JSON
  // form gives the length of the whole tail: 2 * 20 + 7 = 47.
  parts.tail = kBlankAddress + kBlankAddress + "1234567";
  dir_.Write("cut.str", parts.Bytes());
  CommandResult result = Streetmap({"info", "cut.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\naddress records: 2 and 7 bytes\nclasses: 127j (1)\n"), std::string::npos) << result.out;
  result = Streetmap({"info", "--json", "cut.str"});
  EXPECT_NE(result.out.find("\"address_records\": 2,\n  \"address_tail_bytes\": 47,"), std::string::npos) << result.out;
}

TEST_F(StreetmapTest, InfoOfEmptyMapHasNoBoundingBox) {
  dir_.Write("empty.str", StreetFileParts{}.Bytes());
  CommandResult result = Streetmap({"info", "--json", "empty.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  // With no segments there are no extremes to report, so the box is null, not a box of zeros.
  EXPECT_NE(result.out.find("\"bounding_box\": null"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\"classes\": []"), std::string::npos) << result.out;
}

TEST_F(StreetmapTest, InfoOfTheExampleBuiltByMapgen) {
  // Has to run before info, which reads the town.str it leaves in the test's directory.
  BuildExampleWithMapgen();
  CommandResult result = Streetmap({"info", "town.str"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("segments: 36\nnames: 16\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("address records: 36\n"), std::string::npos) << result.out;
}

struct InfoFailure {
  // Also the suffix of the test's name, so it must be unique and hold only characters GoogleTest
  // accepts there.
  std::string label;
  std::string name;
  std::string bytes;  // empty: no file of that name
  std::string message;
};

// A failure report names the case by its label, not by its bytes.
void PrintTo(const InfoFailure& c, std::ostream* out) { *out << c.label; }

// Joins the fixture's directory and command runner with GetParam(), which TEST_P needs.
class InfoFailures : public StreetmapTest, public ::testing::WithParamInterface<InfoFailure> {};

TEST_P(InfoFailures, StatusOneWithTheFileNameAndReason) {
  if (!GetParam().bytes.empty()) dir_.Write(GetParam().name, GetParam().bytes);
  // The name "dir" selects this case; such a row keeps its bytes empty, or a plain file would
  // already have taken the name.
  if (GetParam().name == "dir") std::filesystem::create_directory(dir_ / "dir");
  CommandResult result = Streetmap({"info", GetParam().name});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // The reason is the system's own wording for the failed call, expected straight after the file
  // name.
  EXPECT_NE(result.err.find("streetmap: " + GetParam().name + ": " + GetParam().message), std::string::npos)
      << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Streetmap, InfoFailures,
    ::testing::Values(InfoFailure{"Missing", "missing.str", "", "No such file or directory"},
                      InfoFailure{"Directory", "dir", "", "Is a directory"}),
    [](const ::testing::TestParamInfo<InfoFailure>& info) { return info.param.label; });

}  // namespace
}  // namespace street_test
