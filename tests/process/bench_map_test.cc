// The benchmark's largest map: mapgen must take all of it, and the files and
// console text that both programs make of it must stay the same byte for
// byte, whatever is done to make them faster. The files under
// tests/data/largest_map are what the programs wrote before any work on
// their speed (their sha256sum is the digests recorded then: map.str
// 7d9be908..., plain.out fb049cfc..., the console texts bf8a2848...,
// ace258f4... and 4bf05efd...); a difference is shown where it begins.
#include "bench/bench_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "process/mapgen_support.h"

namespace street_test {
namespace {

using street_bench::kBenchNameLength;
using street_bench::kBenchNames;
using street_bench::kBenchSegments;

// The recorded outputs of the largest map, as the programs wrote them
// before any work on their speed.
std::string Recorded(const std::string& name) {
  std::ifstream in(ProgramPath("STREET_TEST_DATA") + "/largest_map/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines as the generator promises them: every one ended by CR LF and
// carrying one bar, and exactly 1501 of them naming a street of 29
// characters, the last line among them.
TEST(BenchMap, TheGeneratorWritesTheLargestMap) {
  const street_bench::BenchMap map = street_bench::MakeLargestMap();
  int lines = 0, names = 0;
  bool lastNamed = false;
  std::size_t start = 0;
  while (start < map.streetText.size()) {
    std::size_t end = map.streetText.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line " << lines + 1;
    std::string line = map.streetText.substr(start, end - start);
    ++lines;
    ASSERT_LE(line.size(), 203u) << "line " << lines;
    std::size_t bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << "line " << lines;
    ASSERT_EQ(line.find('|', bar + 1), std::string::npos) << "line " << lines;
    // The name runs from the sixth word to the blank before the bar.
    std::size_t pos = 0;
    for (int word = 0; word < 5; ++word) {
      pos = line.find_first_not_of(' ', pos);
      pos = line.find(' ', pos);
    }
    pos = line.find_first_not_of(' ', pos);
    std::string name = line.substr(pos, bar - 1 - pos);
    lastNamed = name != "\"";
    if (lastNamed) {
      ++names;
      EXPECT_EQ(name.size(), static_cast<std::size_t>(kBenchNameLength)) << "line " << lines;
    }
    start = end + 2;
  }
  EXPECT_EQ(lines, kBenchSegments);
  EXPECT_EQ(names, kBenchNames);
  EXPECT_TRUE(lastNamed);
  EXPECT_EQ(map.mapInfo.substr(0, 80).find('\r'), std::string::npos);
  EXPECT_EQ(map.mapInfo.substr(80, 2), "\r\n");
}

class BenchMapRun : public MapgenTest {
 protected:
  void SetUp() override {
    const street_bench::BenchMap map = street_bench::MakeLargestMap();
    dir_.Write("streets.txt", map.streetText);
    dir_.Write("mapinfo.txt", map.mapInfo);
  }
  CommandResult Mapgen() { return Run("streets.txt\nmapinfo.txt\nmap.str\ny"); }
  CommandResult Mapdump(const std::string& answers) { return RunOther("MAPDUMP", answers); }
};

TEST_F(BenchMapRun, MapgenTakesTheWholeMapAndMeetsBothLimits) {
  CommandResult result = Mapgen();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("\n*** Maximum streets limited to 4001\nstrike any key to continue ..."
                               "\nReading inf file...\nWriting streets..."
                               "\nStreet Segments: 4001\nUnique Street Names: 1501"
                               "\nWriting address information.\nWriting complete.\nComplete.\nbye!"),
            std::string::npos)
      << result.out;
  std::string file = dir_.Read("map.str");
  ASSERT_EQ(static_cast<int64_t>(file.size()), street_bench::kBenchStreetFileSize);
  EXPECT_EQ(file.substr(100, 2), Bytes({0xA0, 0x0F}));              // 4000
  EXPECT_EQ(file.substr(102 + 12 * 4001, 2), Bytes({0xDC, 0x05}));  // 1500
  EXPECT_EQ(file.substr(104 + 12 * 4001 + 30 * 1500, 30),
            "North Old Mill Road      1500" + std::string(1, '\0'));
}

TEST_F(BenchMapRun, MapgenOutputsAreTheRecordedOnes) {
  CommandResult result = Mapgen();
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(SameBytes(result.out, Recorded("mapgen_console.txt")));
  EXPECT_TRUE(SameBytes(dir_.Read("map.str"), Recorded("map.str")));
}

TEST_F(BenchMapRun, MapdumpOutputsAreTheRecordedOnes) {
  ASSERT_EQ(Mapgen().status, 0);
  CommandResult result = Mapdump("map.str\nstreets.out\nmapinfo.out\ny");
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(SameBytes(result.out, Recorded("mapdump_console.txt")));
  // With the address parts the two texts are the generator's own.
  const street_bench::BenchMap map = street_bench::MakeLargestMap();
  EXPECT_TRUE(SameBytes(dir_.Read("streets.out"), map.streetText));
  EXPECT_TRUE(SameBytes(dir_.Read("mapinfo.out"), map.mapInfo));

  CommandResult plain = Mapdump("map.str\nplain.out\nplain.inf\nn");
  ASSERT_EQ(plain.status, 0);
  EXPECT_TRUE(SameBytes(plain.out, Recorded("mapdump_plain_console.txt")));
  EXPECT_TRUE(SameBytes(dir_.Read("plain.out"), Recorded("plain.out")));
}

// The generator writes the lines in mapdump's own columns, so the round
// trip through both programs gives back both files unchanged.
TEST_F(BenchMapRun, TheLargestMapComesBackByteForByte) {
  ASSERT_EQ(Mapgen().status, 0);
  ASSERT_EQ(Mapdump("map.str\nstreets.out\nmapinfo.out\ny").status, 0);
  const street_bench::BenchMap map = street_bench::MakeLargestMap();
  EXPECT_TRUE(dir_.Read("streets.out") == map.streetText);
  EXPECT_TRUE(dir_.Read("mapinfo.out") == map.mapInfo);
}

}  // namespace
}  // namespace street_test
