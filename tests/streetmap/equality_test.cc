// streetmap build and dump write what mapgen and mapdump write, byte for
// byte, through both binaries: the example map, the largest map and random
// maps.
#include <gtest/gtest.h>

#include <random>

#include "bench/bench_map.h"
#include "streetmap/random_maps.h"
#include "streetmap/streetmap_fixture.h"

namespace street_test {
namespace {

// The first difference of two files, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  // Ends as the length of the common prefix, counted from 0. When one file is the start of the
  // other, it is the shorter size: "abc" against "abcd" reports sizes 3 and 4 and byte 3.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  if (at == expected.size() && at == actual.size()) return "equal";
  return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
         ", first difference at byte " + std::to_string(at);
}

// Runs the older program first as the reference, then streetmap on the same input. The outputs
// have fixed names and stay in the test's directory, so a later call overwrites them, and a test
// can pass the streetmap.str of ExpectSameBuild on to ExpectSameDump.
class Equality : public StreetmapTest {
 protected:
  // Builds with both programs and expects the same file; an empty map
  // information name means none.
  void ExpectSameBuild(const std::string& mapInfo, bool addresses) {
    ASSERT_EQ(Mapgen("streets.txt", mapInfo, "mapgen.str", addresses).status, 0);
    std::vector<std::string> arguments = {"build", "streets.txt", "-o", "streetmap.str"};
    if (!mapInfo.empty()) arguments.insert(arguments.end(), {"-i", mapInfo});
    if (addresses) arguments.push_back("-a");
    CommandResult result = Streetmap(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string expected = dir_.Read("mapgen.str");
    const std::string actual = dir_.Read("streetmap.str");
    // Compared as a bool, so that a failure prints the short summary and not two whole binary
    // files.
    EXPECT_TRUE(expected == actual) << FirstDifference(expected, actual);
  }
  // Dumps with both programs; mapdump's status decides whether dump must
  // succeed too.
  void ExpectSameDump(const std::string& input, bool addresses) {
    CommandResult reference = Mapdump(input, "mapdump.txt", "mapdump.inf", addresses);
    std::vector<std::string> arguments = {"dump", input, "-i", "streetmap.inf"};
    if (addresses) arguments.push_back("-a");
    // No -o is given, so the street text arrives on standard output and is compared from there,
    // while mapdump writes its text to a file. The map information goes to a file in both.
    CommandResult result = Streetmap(arguments);
    ASSERT_EQ(result.status, reference.status) << result.err << reference.out;
    if (reference.status != 0) {
      EXPECT_EQ(result.out, "");
      EXPECT_FALSE(dir_.Exists("streetmap.inf"));
      return;
    }
    const std::string expected = dir_.Read("mapdump.txt");
    EXPECT_TRUE(expected == result.out) << FirstDifference(expected, result.out);
    EXPECT_EQ(dir_.Read("mapdump.inf"), dir_.Read("streetmap.inf"));
  }
};

TEST_F(Equality, BuildOfTheExample) {
  CopyExample("streets.txt");
  CopyExample("mapinfo.txt");
  // Four builds in all: with and without map information, each with and without addresses.
  for (const std::string mapInfo : {"mapinfo.txt", ""}) {
    for (bool addresses : {true, false}) {
      SCOPED_TRACE(mapInfo + (addresses ? " with addresses" : ""));
      ExpectSameBuild(mapInfo, addresses);
    }
  }
}

TEST_F(Equality, DumpOfTheExample) {
  BuildExampleWithMapgen();
  for (bool addresses : {true, false}) ExpectSameDump("town.str", addresses);
}

TEST_F(Equality, DumpWithoutOutputWritesNoFile) {
  BuildExampleWithMapgen();
  CommandResult result = Streetmap({"dump", "town.str", "-o", "streets2.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  CommandResult piped = Streetmap({"dump", "town.str"});
  EXPECT_EQ(piped.out, dir_.Read("streets2.txt"));
  // The first dump added streets2.txt, and the second, which printed the same text, added nothing.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"mapinfo.txt", "streets.txt", "streets2.txt", "town.str"}));
}

TEST_F(Equality, TheLargestMap) {
  const street_bench::BenchMap map = street_bench::MakeLargestMap();
  dir_.Write("streets.txt", map.streetText);
  dir_.Write("mapinfo.txt", map.mapInfo);
  ExpectSameBuild("mapinfo.txt", true);
  ASSERT_EQ(static_cast<int64_t>(dir_.Read("streetmap.str").size()), street_bench::kBenchStreetFileSize);
  // Reads the file that ExpectSameBuild has just left behind, so this call must come second. It
  // also writes the mapdump.txt that the round trip below compares with the original text.
  ExpectSameDump("streetmap.str", true);
  // The street text comes back as it went in.
  EXPECT_TRUE(dir_.Read("mapdump.txt") == map.streetText);
}

TEST_F(Equality, RandomStreetTexts) {
  // The seed is fixed, so each run draws the same sequence and a failing round can be repeated.
  // The rounds share one generator: an extra draw in one of them changes the maps of those after
  // it.
  std::mt19937 random(20261224);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir_.Write("streets.txt", RandomStreetText(random, static_cast<int>(random() % 80)));
    dir_.Write("mapinfo.txt", RandomMapInfo(random));
    ExpectSameBuild("mapinfo.txt", round % 2 == 0);
    // Addresses are asked for in each round, though odd rounds build without them, so dump also
    // meets that mismatch.
    ExpectSameDump("streetmap.str", true);
  }
}

TEST_F(Equality, RandomStreetFiles) {
  std::mt19937 random(1224);
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // These bytes come straight from the generator, not from a build. ExpectSameDump does not
    // require mapdump to accept them: it takes mapdump's status as the expected one, and compares
    // the dumps only when that status is 0.
    dir_.Write("random.str", RandomStreetFile(random));
    ExpectSameDump("random.str", round % 2 == 0);
  }
}

}  // namespace
}  // namespace street_test
