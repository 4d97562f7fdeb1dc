// streetmap locate on a town built by streetmap build: forward lookups
// against points worked out by hand, two streets of one name told apart by
// their zip codes, reverse lookups, candidates, batches; draw --mark.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "streetmap/streetmap_fixture.h"
#include "support/png_pixels.h"
#include "streetmap/address_town.h"

namespace street_test {
namespace {


// Runs the streetmap command on a small town and compares its exit status, standard output and
// standard error with expected values. SetUp writes town.txt and builds town.str from it before
// the body of a test runs, so the tests can query either the text or the built map. Queries go
// through Streetmap directly, through Json when a parsed row is wanted, or through WithInput when
// the command reads "-". Files a test adds, such as town.wld or queries.txt, go into the same
// directory, where the command finds them by name.
class LocateTest : public StreetmapTest {
 protected:
  void SetUp() override {
    dir_.Write("town.txt", kAddressTown);
    // Without -a the map carries no address records and locate refuses it. A failed assertion here
    // also keeps the test body from running.
    const CommandResult built = Streetmap({"build", "town.txt", "-o", "town.str", "-a"});
    ASSERT_EQ(built.status, 0) << built.err;
  }
  // The status check does not stop the test, so the output is parsed even after a mismatch; output
  // that is not JSON makes parse throw, which fails the test.
  nlohmann::json Json(const std::vector<std::string>& arguments, int status = 0) {
    const CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, status) << result.err;
    return nlohmann::json::parse(result.out);
  }
  CommandResult WithInput(const std::vector<std::string>& arguments, const std::string& input) {
    CommandOptions options;
    options.input = input;
    return Streetmap(arguments, options);
  }
};

// The expected outcome of one query: the segment's number in the built map and the point in map
// units, without a world file.
struct Forward {
  const char* query;
  const char* zip;
  int segment;
  double x;
  double y;
};

// t = (n - first) / (second - first) from the first end, by hand.
const Forward kForward[] = {
    {"150 MAIN ST", "54021", 1, 51.02, 0},       // 50/98
    {"250 Main Street", "54021", 2, 151.02, 25.51},
    {"350 main st.", "54021", 3, 248.98, 50},    // 48/98 from 398 down to 300
    {"451 MAIN  ST", "54021", 4, 351.02, 50},
    {"150 MAIN ST", "54022", 6, 1000, 1051.02},  // the other MAIN ST
    {"51 Sveav\xC3\xA4gen", "11122", 5, 0, -51.02},
    {"51B SVEAV\xC3\x84GEN", "11122", 5, 0, -51.02},
};

TEST_F(LocateTest, ForwardLandsOnTheInterpolatedPoint) {
  for (const Forward& c : kForward) {
    // The zip is needed because 150 MAIN ST lies in two ranges, on segment 1 in 54021 and on
    // segment 6 in 54022.
    const nlohmann::json row = Json({"locate", "town.str", c.query, "--zip", c.zip, "--json"});
    EXPECT_EQ(row["status"], "found") << c.query;
    EXPECT_EQ(row["segment"], c.segment) << c.query;
    EXPECT_LT(std::fabs(row["x"].get<double>() - c.x), 1.0) << c.query;
    EXPECT_LT(std::fabs(row["y"].get<double>() - c.y), 1.0) << c.query;
    EXPECT_EQ(row["zip"], c.zip) << c.query;
  }
}

TEST_F(LocateTest, TextGivesPointWorldStreetSegmentRangeAndZip) {
  // A world file beside the map, under the map's own name, adds the world line: x is 500000 + 10 x
  // 51.02 = 500510.2, and y is 6000000 + 10 x 0.
  dir_.Write("town.wld", "10\n0\n0\n10\n500000\n6000000\n");
  const CommandResult result = Streetmap({"locate", "town.str", "150 main street", "--zip", "54021"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "point: 51.02 0\n"
            "world: 500510.2 6000000\n"
            "street: MAIN ST\n"
            "segment: 1\n"
            "range: 100 to 198\n"
            "zip: 54021\n");
}

TEST_F(LocateTest, WithoutTheZipBothStreetsOfTheNameAreGiven) {
  // Queried as text, the town gives "line" where the built map gives "segment", and the second
  // street keeps its own spelling, Main Street. Two matches still count as success.
  const CommandResult result = Streetmap({"locate", "town.txt", "150 MAIN ST"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "point: 51.02 0\nstreet: MAIN ST\nline: 1\nrange: 100 to 198\nzip: 54021\n\n"
            "point: 1000 1051.02\nstreet: Main Street\nline: 6\nrange: 100 to 198\nzip: 54022\n");
}

TEST_F(LocateTest, ReverseGivesBackTheAddressThatForwardPlaced) {
  dir_.Write("town.wld", "10\n0\n0\n10\n500000\n6000000\n");
  for (const char* query : {"262 MAIN ST", "316 MAIN ST", "457 MAIN ST", "120 MAIN ST", "7 Sveav\xC3\xA4gen"}) {
    const nlohmann::json placed = Json({"locate", "town.str", query, "--json"});
    ASSERT_EQ(placed["status"], "found") << query;
    const std::string at = std::to_string(placed["x"].get<double>()) + "," + std::to_string(placed["y"].get<double>());
    const nlohmann::json back = Json({"locate", "town.str", "--at", at, "--json"});
    // Just the house number, up to the first space, is compared, since the street may come back in
    // another spelling than the query's. The segment check below covers the street.
    EXPECT_EQ(back["address"].get<std::string>().substr(0, back["address"].get<std::string>().find(' ')),
              std::string(query).substr(0, std::string(query).find(' ')))
        << query;
    EXPECT_EQ(back["segment"], placed["segment"]) << query;
    const std::string atWorld =
        std::to_string(placed["world_x"].get<double>()) + "," + std::to_string(placed["world_y"].get<double>());
    EXPECT_EQ(Json({"locate", "town.str", "--at-world", atWorld, "--json"})["address"], back["address"]) << query;
  }
  // The point is 3 units off segment 3, which runs at y = 50, so the nearest point on it is
  // (248.98, 50) and the number is 398 - 48 = 350.
  const CommandResult off = Streetmap({"locate", "town.str", "--at", "248.98,53"});
  EXPECT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(off.out.substr(0, off.out.find("point:")), "address: 350 MAIN ST\ndistance: 3\n");
}

// The reason is looked for anywhere in standard error, while firstCandidate must equal the first
// line of standard output, newline included.
struct NotFound {
  const char* query;
  const char* reason;
  const char* firstCandidate;
};

TEST_F(LocateTest, NothingFoundGivesStatusOneAndTheCandidates) {
  const NotFound kCases[] = {
      {"2000 MAIN ST", "no range of MAIN ST holds 2000", "candidate: 401 to 499 MAIN ST, zip 54021, segment 4\n"},
      {"450 MAIN ST", "401 to 499 holds odd numbers only", "candidate: 401 to 499 MAIN ST, zip 54021, segment 4\n"},
      {"51 Sveavagen", "no street of that name", "candidate: SVEAV\xC3\x84GEN\n"},
      {"12 ELM ST", "ELM ST has no address ranges", ""},
  };
  for (const NotFound& c : kCases) {
    const CommandResult result = Streetmap({"locate", "town.str", c.query});
    EXPECT_EQ(result.status, 1) << c.query;
    EXPECT_EQ(result.err.find(std::string("streetmap: ") + c.query + ": "), 0u) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    // With no candidates find gives npos, and npos + 1 wraps to 0, so the substring is empty and
    // matches the "" of 12 ELM ST.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), c.firstCandidate) << c.query;
  }
  // Number 250 exists on segment 2, but in zip 54021; the zip narrows both the search and the
  // candidates.
  const CommandResult otherZip = Streetmap({"locate", "town.str", "250 MAIN ST", "--zip", "54022"});
  EXPECT_EQ(otherZip.status, 1);
  EXPECT_NE(otherZip.err.find("no range of MAIN ST in zip 54022 holds 250"), std::string::npos) << otherZip.err;
  EXPECT_EQ(otherZip.out.substr(0, otherZip.out.find('\n')), "candidate: 100 to 198 Main Street, zip 54022, segment 6");
}

TEST_F(LocateTest, AMapWithoutAddressRecordsIsRefused) {
  ASSERT_EQ(Streetmap({"build", "town.txt", "-o", "bare.str"}).status, 0);
  const CommandResult result = Streetmap({"locate", "bare.str", "150 MAIN ST"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("bare.str: the map has no address records"), std::string::npos) << result.err;
}

TEST_F(LocateTest, BatchGivesTheSameResultsAsOneByOne) {
  const char* const kSpellings[] = {"MAIN ST", "main street", "Main St.", "Sveav\xC3\xA4gen", "Nowhere Rd", "MIAN ST"};
  std::vector<std::string> queries;
  std::string batch;
  for (int i = 0; i < 1000; ++i) {
    // 37 and 560 share no factor, so the numbers run through all of 1 to 560 before repeating. The
    // first two queries are "1 MAIN ST" and "38 main street", and i = 337 gives "150 main street";
    // the CSV checks below rely on these three.
    queries.push_back(std::to_string(1 + (i * 37) % 560) + " " + kSpellings[i % 6]);
    // Line ends alternate, so a carriage return left on a query would make its row differ from the
    // single run.
    batch += queries.back() + (i % 2 == 0 ? "\n" : "\r\n");
  }
  dir_.Write("queries.txt", batch);
  const CommandResult json = Streetmap({"locate", "town.str", "--batch", "queries.txt", "--json"});
  EXPECT_EQ(json.status, 1);  // some are not found, and the run goes on
  std::vector<std::string> rows;
  for (std::size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos; start = end + 1) {
    // The newline stays on the row, because it is compared with the whole output of a single run.
    rows.push_back(json.out.substr(start, end - start + 1));
  }
  ASSERT_EQ(rows.size(), queries.size());
  int found = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const CommandResult single = Streetmap({"locate", "town.str", queries[i], "--json"});
    ASSERT_EQ(rows[i], single.out) << queries[i];
    found += single.status == 0;
  }
  // Both bounds keep the comparison from passing on found rows alone or on failures alone.
  EXPECT_GT(found, 100);
  EXPECT_LT(found, 1000);

  const CommandResult csv = WithInput({"locate", "town.str", "--batch", "-"}, batch);
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "query,status,x,y,street,segment,first,second,zip,matches,candidates");
  // One header line and 1000 rows.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 1001);
  // The leading newline ties the match to the start of a row. Seven fields from x to zip are
  // empty, matches is 0, and the candidates are quoted because they contain commas.
  EXPECT_NE(csv.out.find("\n1 MAIN ST,no-range,,,,,,,,0,\"100 to 198 MAIN ST, zip 54021, segment 1; "
                         "100 to 198 Main Street, zip 54022, segment 6; "), std::string::npos);
  EXPECT_NE(csv.out.find("\n38 main street,no-range,"), std::string::npos);
  // Both streets named so hold 150, hence 2 matches, but the row gives just the first one's point.
  EXPECT_NE(csv.out.find("\n150 main street,found,51.02,0,MAIN ST,1,100,198,54021,2,\n"), std::string::npos)
      << csv.out.substr(0, 600);
}

TEST_F(LocateTest, BatchOfPoints) {
  // A bad point gets its own row and makes the status 1, yet the point after it is still answered.
  // That one, 0 -105, lies 5 units past the end of segment 5, so it takes the end's address, 99 B,
  // at (0, -100).
  const CommandResult result =
      WithInput({"locate", "town.str", "--at", "-"}, "248.98,53\nnot a point\n0 -105\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "at,status,address,distance,x,y,street,segment,first,second,zip\n"
            "\"248.98,53\",found,350,3,248.98,50,MAIN ST,3,398,300,54021\n"
            "not a point,bad-point,,,,,,,,,\n"
            "0 -105,found,99 B,5,0,-100,SVEAV\xC3\x84GEN,5,1 A,99 B,11122\n");
}

TEST_F(LocateTest, DrawMarksThePlacesFound) {
  const streetmap::Colour kMark{200, 20, 20};
  const auto markPixels = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"draw", "town.str", "-o", "town.png", "--width", "400"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const CommandResult result = Streetmap(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    Pixels pixels;
    std::string error;
    EXPECT_TRUE(ReadPng(dir_.Read("town.png"), pixels, error)) << error;
    // Counts exact matches of the mark's colour, so pixels blended at a mark's edge are left out.
    return std::count(pixels.colours.begin(), pixels.colours.end(), kMark);
  };
  // No such pixel may appear without marks, or the counts below would not measure the marks.
  EXPECT_EQ(markPixels({}), 0);
  const auto one = markPixels({"--mark", "250 MAIN ST"});
  EXPECT_GT(one, 20);
  dir_.Write("marks.txt", "250 MAIN ST\n\n451 Main St\n");
  // Three marks, two from the file and one from the option, must cover more than twice the pixels
  // of one. The blank line in the file must not fail the run.
  EXPECT_GT(markPixels({"--mark-file", "marks.txt", "--mark", "51 Sveav\xC3\xA4gen"}), 2 * one);
  // Unlike locate, draw succeeds when a marked address is not found and reports it on standard
  // error.
  const CommandResult missing = Streetmap({"draw", "town.str", "-o", "town.png", "--mark", "9 NOWHERE RD"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("--mark 9 NOWHERE RD: not found"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace street_test
