// The benchmark's largest map: mapgen must take all of it, and the files and
// console text that both programs make of it must stay the same byte for
// byte, whatever is done to make them faster. The digests below were taken
// from the programs before any work on their speed (sha256sum of the files
// and of the console text).
#include "bench/bench_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "process/mapgen_support.h"

namespace street_test {
namespace {

using street_bench::kBenchNameLength;
using street_bench::kBenchNames;
using street_bench::kBenchSegments;

// SHA-256, so that a digest can be checked with sha256sum by hand.
std::string Sha256(const std::string& message) {
  static const uint32_t kRound[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  uint32_t hash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  auto rotate = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  std::string padded = message + '\x80';
  while (padded.size() % 64 != 56) padded += '\0';
  const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
  for (int shift = 56; shift >= 0; shift -= 8) padded += static_cast<char>((bits >> shift) & 0xFF);
  for (std::size_t block = 0; block < padded.size(); block += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      for (int j = 0; j < 4; ++j) w[i] = (w[i] << 8) | static_cast<uint8_t>(padded[block + 4 * i + j]);
    }
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = hash[i];
    for (int i = 0; i < 64; ++i) {
      uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
      uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
      uint32_t t1 = v[7] + s1 + choose + kRound[i] + w[i];
      uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
      uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      for (int j = 7; j > 0; --j) v[j] = v[j - 1];
      v[4] += t1;
      v[0] = t1 + s0 + majority;
    }
    for (int i = 0; i < 8; ++i) hash[i] += v[i];
  }
  std::string hex;
  char digits[9];
  for (uint32_t word : hash) {
    std::snprintf(digits, sizeof digits, "%08x", word);
    hex += digits;
  }
  return hex;
}

TEST(BenchMap, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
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
  RunResult Mapgen() { return Run("streets.txt\nmapinfo.txt\nmap.str\ny"); }
  RunResult Mapdump(const std::string& answers) { return RunOther("MAPDUMP", answers); }
};

TEST_F(BenchMapRun, MapgenTakesTheWholeMapAndMeetsBothLimits) {
  RunResult result = Mapgen();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("\n*** Maximum streets limited to 4001\nstrike any key to continue ..."
                               "\nReading inf file...\nWriting streets..."
                               "\nStreet Segments: 4001\nUnique Street Names: 1501"
                               "\nWriting address information.\nWriting complete.\nComplete.\nbye!"),
            std::string::npos)
      << result.output;
  std::string file = dir_.Read("map.str");
  ASSERT_EQ(static_cast<int64_t>(file.size()), street_bench::kBenchStreetFileSize);
  EXPECT_EQ(file.substr(100, 2), Bytes({0xA0, 0x0F}));              // 4000
  EXPECT_EQ(file.substr(102 + 12 * 4001, 2), Bytes({0xDC, 0x05}));  // 1500
  EXPECT_EQ(file.substr(104 + 12 * 4001 + 30 * 1500, 30),
            "North Old Mill Road      1500" + std::string(1, '\0'));
}

TEST_F(BenchMapRun, MapgenOutputsMatchTheRecordedDigests) {
  RunResult result = Mapgen();
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(Sha256(result.output), "bf8a284806939e51daa2b2b8d0a0f35c49961fff50dd477ea691f7d8a233db26");
  EXPECT_EQ(Sha256(dir_.Read("map.str")), "7d9be90898b0046ba1bce2e50397bb33248b0296693220f931ccc95108dd6174");
}

TEST_F(BenchMapRun, MapdumpOutputsMatchTheRecordedDigests) {
  ASSERT_EQ(Mapgen().status, 0);
  RunResult result = Mapdump("map.str\nstreets.out\nmapinfo.out\ny");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(Sha256(result.output), "ace258f4a22dcb084c34877979b06490f0022adff8a2f100799142e6f26ecc49");
  EXPECT_EQ(Sha256(dir_.Read("streets.out")),
            "11b31fc8da8093bfb4e96db2aa6a695c541f0589a0ada7c00be4193599f4ee11");
  EXPECT_EQ(Sha256(dir_.Read("mapinfo.out")),
            "b52b03b809bc201bf8d5a8311b46318e956d2c5658dba63f821abbfaea052cd7");

  RunResult plain = Mapdump("map.str\nplain.out\nplain.inf\nn");
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(Sha256(plain.output), "4bf05efd35eb14a9fae54045fc6776173674d33882071fb2f7a5a68f75c27bec");
  EXPECT_EQ(Sha256(dir_.Read("plain.out")),
            "fb049cfc5fc36ee8129a9c0d76d0eee1e44766a92f56dca6884324b4fe02c5a7");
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
