/*
 * Checks how the lines of a map information file become a MapInfo: title, mileage scale, two
 * boundaries, travel cost, mileage and three speeds, one line for each group. Read passes a text
 * through a MemoryFile and a LineReader, and ExpectInfo compares every field. A value that is
 * missing or unreadable becomes 0, while a failed read gives a full set of defaults instead.
 */
#include "common/map_info_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "common/file_utils.h"
#include "support/memory_file.h"

namespace mapgen {
namespace {

// A readLimit of 0 makes the first read fail. The buffer is static and shared by all calls, so two
// calls must not run at the same time.
street::MapInfo Read(const std::string& text, int64_t readLimit = -1) {
  street_test::MemoryFile file(text);
  file.readLimit = readLimit;
  static uint8_t readerBuffer[street::kTransferBufferSize];
  street::LineReader reader(readerBuffer);
  reader.Attach(file);
  return street::ReadMapInfoLines(reader);
}

// The cases fill this by position, so the fields must stay in the order of the file's lines.
struct Expected {
  const char* title;
  double mileageScale;
  int boundary1, boundary2;
  double travelCost, mileage, speedHighway, speedSurface, speedOther;
};

// Reals are compared exactly: 0.3 in the text must give the same double as the literal. The label
// names the case that failed.
void ExpectInfo(const street::MapInfo& info, const Expected& e, const std::string& label) {
  EXPECT_EQ(std::string(info.title), e.title) << label;
  EXPECT_EQ(info.mileageScale, e.mileageScale) << label;
  EXPECT_EQ(info.boundary1, e.boundary1) << label;
  EXPECT_EQ(info.boundary2, e.boundary2) << label;
  EXPECT_EQ(info.travelCost, e.travelCost) << label;
  EXPECT_EQ(info.mileage, e.mileage) << label;
  EXPECT_EQ(info.speedHighway, e.speedHighway) << label;
  EXPECT_EQ(info.speedSurface, e.speedSurface) << label;
  EXPECT_EQ(info.speedOther, e.speedOther) << label;
}

TEST(MapInfoReader, Files) {
  struct Case {
    std::string text;
    Expected expected;
  };
  // Boundaries keep their low 16 bits: 70000 - 65536 is 4464. They take no plus sign, though the
  // reals do, and a word that cannot be read also leaves the later values of its line at 0, as in
  // "+4 x 9". A last line without a line feed, such as "1 2", is not read at all.
  const Case cases[] = {
      {"  \r\n1.00   (mileage scale) \r\n32000 32000  (boundaries) \r\n"
       "0.25   (travel cost  $/mile) \r\n30.00   (mileage   mi/gal)\r\n"
       "10.00 30.00 55.00  (speed: Highway, surface street, other) \r\n",
       {"  ", 1.0, 32000, 32000, 0.25, 30.0, 10.0, 30.0, 55.0}},
      {"Town\n1.5\n-5 12\n0.3\n25\n1 2 3\nignored\n", {"Town", 1.5, -5, 12, 0.3, 25, 1, 2, 3}},
      {"", {"", 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Only a title\n", {"Only a title", 0, 0, 0, 0, 0, 0, 0, 0}},
      {"T\n2.5e1\n500\n", {"T", 25, 500, 0, 0, 0, 0, 0, 0}},
      {"\r\nx1\n12 x\n-\n  -1.5e1 word\n1 2", {"", 0, 12, 0, 0, -15, 0, 0, 0}},
      {"T\t tab\n1\n1 1\n1\n1\n+4 x 9\n", {"T\t tab", 1, 1, 1, 1, 1, 4, 0, 0}},
      {"T\n1\n+3 4\n1\n1\n1 2 3\n", {"T", 1, 0, 0, 1, 1, 1, 2, 3}},
      {"T\n1\n70000 -70000\n1\n1\n1 2 3\n", {"T", 1, 4464, -4464, 1, 1, 1, 2, 3}},
  };
  for (const Case& c : cases) ExpectInfo(Read(c.text), c.expected, c.text);
}

TEST(MapInfoReader, TheTitleKeepsEightyCharacters) {
  std::string title;
  for (int i = 0; i < 120; ++i) title += static_cast<char>('A' + i % 26);
  EXPECT_EQ(std::string(Read(title + "\n").title), title.substr(0, 80));
  std::string huge(5000, 'T');
  EXPECT_EQ(std::string(Read(huge + "\n3\n").title), huge.substr(0, 80));
}

// If the rest were taken as a line, the 9 would become the first boundary and the lines after it
// would move down by one. The last speed, 6, shows that none did.
TEST(MapInfoReader, ALongLineIsSkippedToItsEnd) {
  // The rest of an overlong line is never taken as another line.
  std::string text = "T\n7" + std::string(300, ' ') + "9\n1 2\n0.5\n20\n4 5 6\n";
  street::MapInfo info = Read(text);
  EXPECT_EQ(info.mileageScale, 7);
  EXPECT_EQ(info.boundary1, 1);
  EXPECT_EQ(info.boundary2, 2);
  EXPECT_EQ(info.speedOther, 6);
}

// The title and the 2 in the text must not come through. An empty file, by contrast, reads without
// failure and gives zeros.
TEST(MapInfoReader, AFailedReadGivesTheDefaults) {
  street::MapInfo info = Read("Title\n2\n", 0);
  Expected defaults{"  ", 1.0, 32000, 32000, 0.25, 30.0, 10.0, 30.0, 55.0};
  ExpectInfo(info, defaults, "read fails at once");
}

}  // namespace
}  // namespace mapgen
