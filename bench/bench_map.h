#pragma once

// The largest map the street file holds, as the two text files that mapgen
// reads: 4001 street text lines, each with an address part, naming 1501
// entries of 29 characters with runs of ditto lines in between, and a full
// map information file. The lines are written in the fixed columns that
// mapdump uses, CR LF included, so the map comes back from a round trip
// byte for byte. The same map every time: nothing here is random.

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/address_record.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"

namespace street_bench {

inline constexpr int kBenchSegments = street::kSegmentCapacity;
inline constexpr int kBenchNames = street::kNameCapacity;
inline constexpr int kBenchNameLength = street::kNameMaxLength;
inline constexpr int kBenchTitleLength = street::kTitleMaxStored;
// The tables and blocks, then one address record per segment.
inline constexpr int64_t kBenchStreetFileSize =
    street::StreetFileLength(kBenchSegments, kBenchNames) + int64_t{street::kAddressRecordSize} * kBenchSegments;

struct BenchMap {
  std::string streetText;
  std::string mapInfo;
};

namespace detail {

// Ditto lines behind name entry n (0 to 1499); the last entry has none, so
// that the line filling entry 1501 is line 4001 and both limits meet there.
// 2250 + 250 = 2500 ditto lines in all.
inline int DittoRun(int n) {
  if (n >= kBenchNames - 1) return 0;
  return n % 4 + (n % 6 == 0 ? 1 : 0);
}

// Spreads index i over the whole range of a 16-bit or 32-bit integer.
inline int Spread16(int i, unsigned factor, unsigned offset) {
  return static_cast<int>((static_cast<unsigned>(i) * factor + offset) % 65536u) - 32768;
}
inline long Spread32(int i, uint32_t factor, uint32_t offset) {
  uint32_t value = static_cast<uint32_t>(i) * factor + offset;
  return static_cast<long>(static_cast<int64_t>(value) - (int64_t{1} << 31));
}

// Name entry n: 24 characters of words and blanks, a blank, four digits.
inline std::string NameOf(int n) {
  static const char* const kWords[] = {"North", "MAPLE", "Lake", "OAK",    "Harbour", "Old Mill",
                                       "CEDAR", "Ridge", "ELM",  "Quarry", "Station", "WEST END"};
  static const char* const kKinds[] = {"ST", "AVE", "Road", "LN", "DR", "BLVD", "Way"};
  constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
  constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
  std::string name = std::string(kWords[n % kWordCount]) + " " + kWords[(n / kWordCount) % kWordCount] + " " +
                     kKinds[n % kKindCount];
  name.resize(24, ' ');
  char number[8];
  std::snprintf(number, sizeof number, " %04d", n);
  return name + number;
}

inline const char* SuffixOf(int i, int which) {
  static const char* const kSuffixes[] = {"N", "S", "E", "W", "NE", "NW", "SE", "SW", "A", "Bx", "."};
  constexpr int kCount = sizeof kSuffixes / sizeof kSuffixes[0];
  return kSuffixes[(i * (which == 0 ? 3 : 7) + which) % kCount];
}

}  // namespace detail

inline BenchMap MakeLargestMap() {
  using namespace detail;
  BenchMap map;
  map.streetText.reserve(static_cast<std::size_t>(kBenchSegments) * 104);
  static const unsigned kFactors[4] = {4099u, 12289u, 24593u, 49157u};
  int line = 0;
  for (int n = 0; n < kBenchNames; ++n) {
    const std::string name = NameOf(n);
    for (int k = 0; k <= DittoRun(n); ++k, ++line) {
      int coords[4];
      for (int c = 0; c < 4; ++c) coords[c] = Spread16(line, kFactors[c], c == 1 ? 65535u : 21845u * c);
      long firstAddress = Spread32(line, 2654435761u, 0u);
      long secondAddress = Spread32(line, 40503u, 2147483647u);
      if (line == 1) firstAddress = 2147483647L;  // line 0 has the other end
      if (line == 2) secondAddress = -2147483647L - 1;
      const int classNumber = (line * 37) % 128;
      const int letter = line % 11;  // 0: no letter
      char classColumn[8];
      std::snprintf(classColumn, sizeof classColumn, "%5d%c", classNumber,
                    letter == 0 ? ' ' : 'a' + letter - 1);
      char zip[8];
      std::snprintf(zip, sizeof zip, "%05d", (line * 7919) % 100000);
      char text[160];
      std::snprintf(text, sizeof text, "%5d %5d %5d %5d %5s %s | %ld %s %ld %s %s \r\n", coords[0], coords[1],
                    coords[2], coords[3], classColumn, k == 0 ? name.c_str() : "\"", firstAddress,
                    SuffixOf(line, 0), secondAddress, SuffixOf(line, 1), zip);
      map.streetText += text;
    }
  }

  std::string title = "The largest map: 4001 segments, 1501 names of 29 characters, every address";
  title.resize(kBenchTitleLength, '.');
  map.mapInfo = title + "\r\n" +
                "1234.57   (mileage scale) \r\n"
                "-32768 32767  (boundaries) \r\n"
                "9999.99   (travel cost  $/mile) \r\n"
                "1234.50   (mileage   mi/gal)\r\n"
                "1234.56 2345.67 3456.78  (speed: Highway, surface street, other) \r\n";
  return map;
}

}  // namespace street_bench
