// The round trip through the real programs: mapgen, mapdump, mapgen again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "process/mapdump_support.h"

namespace street_test {
namespace {

class MapdumpRoundTrip : public MapdumpTest {
 protected:
  CommandResult Mapgen(const std::string& input) { return RunOther("MAPGEN", input); }
};

// The number of entries that the count word at `at` gives.
std::size_t CountAt(const std::string& bytes, std::size_t at) {
  return static_cast<std::size_t>(
      static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)) + 1);
}

// An address record as it comes back: an empty text field as ".", and a
// record without information as the blank record.
std::string AddressComingBack(std::string record) {
  for (std::size_t at : {4, 11, 14}) {
    if (record[at] == '\0') record[at] = '.';
  }
  bool numbersZero = record.substr(0, 4) == std::string(4, '\0') && record.substr(7, 4) == std::string(4, '\0');
  if (numbersZero && record[4] == '.' && record[11] == '.' && record[14] == '.') return kBlankAddress;
  return record;
}

TEST_F(MapdumpRoundTrip, TheExampleMapComesBack) {
  const std::filesystem::path examples = ProgramPath("STREET_EXAMPLES");
  for (char key : {'y', 'n'}) {
    std::filesystem::copy_file(examples / "streets.txt", dir_ / "streets.txt",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(examples / "mapinfo.txt", dir_ / "mapinfo.txt",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Mapgen(Answers("streets.txt", "mapinfo.txt", "first.str", key)).status, 0);
    ASSERT_EQ(Run(Answers("first.str", "back.txt", "back.inf", key)).status, 0);
    ASSERT_EQ(Mapgen(Answers("back.txt", "back.inf", "second.str", key)).status, 0);
    const std::string first = dir_.Read("first.str");
    const std::string second = dir_.Read("second.str");

    // The example's parameters have two decimals at most, so only address
    // text fields left empty can change.
    const std::size_t segments = CountAt(first, 100);
    const std::size_t names = CountAt(first, 102 + 12 * segments);
    const std::size_t tail = 304 + 12 * segments + 30 * names;
    std::string expected = first.substr(0, tail);
    if (key == 'y') {
      ASSERT_EQ(first.size(), tail + 20 * segments);
      for (std::size_t i = 0; i < segments; ++i) expected += AddressComingBack(first.substr(tail + 20 * i, 20));
    } else {
      ASSERT_EQ(first.size(), tail);
    }
    EXPECT_EQ(second, expected) << key;

    // Once through, the text files come back byte for byte too.
    ASSERT_EQ(Run(Answers("second.str", "again.txt", "again.inf", key)).status, 0);
    EXPECT_EQ(dir_.Read("again.txt"), dir_.Read("back.txt"));
    EXPECT_EQ(dir_.Read("again.inf"), dir_.Read("back.inf"));
  }
}

// A version 1.0 file from another program: letter code 12 and the unused
// class bits, a name table with an unused entry and a name used by two
// runs, a leading blank, a title of 90 characters and reals with more than
// two decimals.
TEST_F(MapdumpRoundTrip, AForeignFileComesBackWithTheDocumentedDifferences) {
  StreetFileParts foreign;
  foreign.header = "Street File Version 1.0";
  foreign.lastSegment = 3;
  foreign.records = Record(1, 2, 3, 4, 2, 0x0C05) + Record(5, 6, 7, 8, 2, 0xF183) +
                    Record(9, 9, 9, 9, 0, 0x0A7F) + Record(1, 1, 1, 1, 2, 0x0000);
  foreign.lastName = 2;
  foreign.names = Entry(" LEADING") + Entry("UNUSED") + Entry("MAIN ST  ");
  foreign.titleBlock = Block(std::string(90, 'T'));
  foreign.parameterBlock = Block("1.234567 5 -5 0.005000 30.000000 10.000000 30.000000 55.000000 ");
  dir_.Write("old.str", foreign.Bytes());

  ASSERT_EQ(Run(Answers("old.str", "back.txt", "back.inf", 'n')).status, 0);
  EXPECT_EQ(dir_.Read("back.txt"),
            "    1     3     2     4     5  MAIN ST  \r\n"
            "    5     7     6     8     3a \"\r\n"
            "    9     9     9     9   127j  LEADING\r\n"
            "    1     1     1     1     0  MAIN ST  \r\n");
  ASSERT_EQ(Mapgen(Answers("back.txt", "back.inf", "new.str", 'n')).status, 0);

  StreetFileParts expected;
  expected.lastSegment = 3;
  expected.records = Record(1, 2, 3, 4, 0, 0x0005) + Record(5, 6, 7, 8, 0, 0x0103) +
                     Record(9, 9, 9, 9, 1, 0x0A7F) + Record(1, 1, 1, 1, 2, 0x0000);
  expected.lastName = 2;
  expected.names = Entry("MAIN ST  ") + Entry("LEADING") + Entry("MAIN ST  ");
  expected.titleBlock = Block(std::string(80, 'T'));
  const std::string parameters = "1.230000 5 -5 0.010000 30.000000 10.000000 30.000000 55.000000 ";
  expected.parameterBlock = expected.titleBlock;
  expected.parameterBlock.replace(0, parameters.size() + 1, parameters + '\0');
  EXPECT_EQ(dir_.Read("new.str"), expected.Bytes());
}

}  // namespace
}  // namespace street_test
