// The address index: the keys of street names as users type them, the
// interpolation rule, the nearest segment, on maps read from street texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "streetmap/check/street_map.h"
#include "streetmap/io/code_page.h"
#include "streetmap/locate/address_index.h"
#include "streetmap/locate/segment_grid.h"
#include "streetmap/locate/street_names.h"
#include "streetmap/address_town.h"

namespace streetmap {
namespace {

struct Spelling {
  const char* typed;
  const char* key;
};

// Case, runs of blanks, full stops and the two forms of a street-type
// word: each spelling gives the key written beside it.
TEST(StreetNameKey, SpellingsOfOneStreetGiveOneKey) {
  // The three names with letters outside ASCII are UTF-8, so the key must turn ä (C3 A4) into Ä
  // (C3 84) as one character. "main str" shows that only words of the table are shortened: any
  // other abbreviation is kept, in capitals.
  const Spelling kSpellings[] = {
      {"MAIN ST", "MAIN ST"},
      {"main st", "MAIN ST"},
      {"  Main   Street ", "MAIN ST"},
      {"Main\tstreet", "MAIN ST"},
      {"MAIN ST.", "MAIN ST"},
      {"main str", "MAIN STR"},  // no word of the table
      {"Oak Avenue", "OAK AVE"},
      {"lakeshore highway", "LAKESHORE HWY"},
      {"Old Mill Road", "OLD MILL RD"},
      {"ELM BOULEVARD", "ELM BLVD"},
      {"Harbour Ln", "HARBOUR LN"},
      {"Cedar Ct.", "CEDAR CT"},
      {"Quarry Way", "QUARRY WAY"},
      {"Sveavägen", "SVEAVÄGEN"},
      {"rue de l'église", "RUE DE L'ÉGLISE"},
      {"Åkervägen", "ÅKERVÄGEN"},
      {"", ""},
  };
  for (const Spelling& s : kSpellings) EXPECT_EQ(StreetNameKey(s.typed), s.key) << s.typed;
}

TEST(StreetNameKey, EachRowOfTheTableFindsTheSameStreet) {
  // The loop runs over the table itself, so a row added there is tested without a change here.
  for (const StreetTypeWord& row : kStreetTypeWords) {
    std::string lower = row.longForm;
    // Adding 32 turns S (83) into s (115), but it would also change a blank or a digit, so the
    // long forms must consist of the letters A to Z alone.
    for (char& c : lower) c = static_cast<char>(c + ('a' - 'A'));
    EXPECT_EQ(StreetNameKey(std::string("North Maple ") + lower), std::string("NORTH MAPLE ") + row.shortForm);
    // The short form must come back unchanged, even with a doubled blank before it. This would
    // fail if one row's short form were another row's long form.
    EXPECT_EQ(StreetNameKey(std::string("NORTH  MAPLE ") + row.shortForm), std::string("NORTH MAPLE ") + row.shortForm);
  }
}

TEST(StreetNameKey, OtherStreetsKeepOtherKeys) {
  EXPECT_NE(StreetNameKey("MAIN ST"), StreetNameKey("MAIN AVE"));
  EXPECT_NE(StreetNameKey("MAIN ST"), StreetNameKey("MAINST"));
  // Accents are part of the key. A name typed without them is no match, and can only turn up as a
  // near name through the edit distance.
  EXPECT_NE(StreetNameKey("SVEAVÄGEN"), StreetNameKey("SVEAVAGEN"));
}

TEST(EditDistance, CountsCharactersNotBytes) {
  EXPECT_EQ(EditDistance("MAIN ST", "MAIN ST"), 0);
  // Two swapped neighbours cost two replacements; there is no cheaper step for a swap.
  EXPECT_EQ(EditDistance("MAIN ST", "MIAN ST"), 2);
  EXPECT_EQ(EditDistance("", "ABC"), 3);
  // Ä takes two bytes in UTF-8, so a distance over bytes would be 2 here: one byte replaced and
  // one deleted.
  EXPECT_EQ(EditDistance("SVEAVÄGEN", "SVEAVAGEN"), 1);
  EXPECT_EQ(EditDistance("ELM ST", "ELM"), 3);
}

// The range may run downwards, with first greater than second. The number is wider than the two
// ends, so one beyond 32 bits can be asked about as well.
struct HoldCase {
  int32_t first;
  int32_t second;
  int64_t number;
  bool holds;
};

// Ends of the same parity describe one side of the street, so 100..198 holds 150 but not 151. Ends
// of mixed parity, as in 100..199, hold both. The ends themselves belong to the range, in either
// direction.
TEST(Interpolation, WhichRangeHoldsANumber) {
  const HoldCase kCases[] = {
      {100, 198, 150, true},   {100, 198, 151, false},  // even side
      {198, 100, 150, true},   {198, 100, 100, true},   // descending
      {101, 199, 150, false},  {101, 199, 199, true},   // odd side
      {100, 199, 151, true},   {100, 199, 150, true},   // both parities
      {100, 100, 100, true},   {100, 100, 102, false},  // one number
      {100, 198, 200, false},  {100, 198, 98, false},   // outside
  };
  for (const HoldCase& c : kCases) {
    EXPECT_EQ(RangeHolds(c.first, c.second, c.number), c.holds) << c.first << ".." << c.second << " " << c.number;
  }
}

TEST(Interpolation, FractionFromTheFirstEnd) {
  EXPECT_DOUBLE_EQ(AddressFraction(100, 200, 150), 0.5);
  // (175 - 200) / (100 - 200) = 0.25: both differences are negative, so a descending range still
  // gives a fraction from 0 to 1.
  EXPECT_DOUBLE_EQ(AddressFraction(200, 100, 175), 0.25);
  EXPECT_DOUBLE_EQ(AddressFraction(0, 10, 3), 0.3);
  EXPECT_DOUBLE_EQ(AddressFraction(100, 198, 100), 0.0);
  EXPECT_DOUBLE_EQ(AddressFraction(100, 198, 198), 1.0);
  // Equal ends would make the divisor 0, so a range of one number has a fixed answer.
  EXPECT_DOUBLE_EQ(AddressFraction(5, 5, 5), 0.5);  // the midpoint
}

// The step is two where the ends share a parity and one where they don't, and the count of steps
// is rounded before it is applied. For 101..199 at 0.3 that is 98 * 0.3 / 2 = 14.7, so 15 steps
// and 101 + 30 = 131.
TEST(Interpolation, AddressAtAFractionKeepsTheParity) {
  EXPECT_EQ(AddressAtFraction(100, 198, 0.5), 150);   // 24.5 steps of two, rounded up
  EXPECT_EQ(AddressAtFraction(100, 198, 0.3), 130);   // 14.7 steps
  EXPECT_EQ(AddressAtFraction(101, 199, 0.3), 131);
  EXPECT_EQ(AddressAtFraction(198, 100, 0.25), 174);  // 12.25 steps down
  EXPECT_EQ(AddressAtFraction(100, 199, 0.5), 150);   // 49.5, either parity
  EXPECT_EQ(AddressAtFraction(100, 199, 0.3), 130);   // 29.7
  EXPECT_EQ(AddressAtFraction(101, 199, 1.0), 199);
  EXPECT_EQ(AddressAtFraction(7, 7, 0.3), 7);
}

TEST(ParseAddressQuery, NumberSuffixAndName) {
  AddressQuery q;
  std::string reason;
  ASSERT_TRUE(ParseAddressQuery("  1234A  Main St ", q, reason));
  EXPECT_EQ(q.number, 1234);
  EXPECT_EQ(q.suffix, "A");
  EXPECT_EQ(q.street, "Main St");
  // q still holds the suffix "A" of the first query, so this also shows that a new parse clears
  // it. A letter standing apart from the number is left at the front of the street name.
  ASSERT_TRUE(ParseAddressQuery("7 B ST", q, reason));
  EXPECT_EQ(q.suffix, "");
  EXPECT_EQ(q.street, "B ST");
  // A query needs a number, then a street, and the number must not be too large: 99999999999 is
  // past what 32 bits hold.
  EXPECT_FALSE(ParseAddressQuery("MAIN ST", q, reason));
  EXPECT_FALSE(ParseAddressQuery("12", q, reason));
  EXPECT_FALSE(ParseAddressQuery("99999999999 MAIN ST", q, reason));
}


// Each test gets a town read afresh. The index comes last in SetUp because it is built from the
// finished map and the opened code page.
class AddressIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    codePage_ = CodePage::Open("CP437", error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use index_
    // without a check for null.
    ASSERT_NE(codePage_, nullptr) << error;
    DiagnosticList report;
    map_ = ReadStreetTextMap(street_test::kAddressTown, "town.txt", std::nullopt, "", report);
    ASSERT_EQ(report.ErrorCount(), 0);
    index_ = std::make_unique<AddressIndex>(map_, *codePage_);
  }
  // Members are destroyed in reverse order, so the index goes before the map and the code page it
  // was built from.
  std::unique_ptr<CodePage> codePage_;
  StreetMap map_ = EmptyStreetMap();
  std::unique_ptr<AddressIndex> index_;
};

// An empty zip leaves the search open to every zip code; x and y are in the map's own coordinates.
struct Forward {
  const char* query;
  const char* zip;
  int segment;  // from 0
  double x;
  double y;
};

TEST_F(AddressIndexTest, PlacesByInterpolationFromTheFirstEnd) {
  // t = (n - first) / (second - first), worked out by hand.
  const Forward kCases[] = {
      {"150 MAIN ST", "54021", 0, 51.0204, 0},          // 50/98 along
      {"250 main street", "", 1, 151.0204, 25.5102},    // diagonal
      {"350 Main St.", "", 2, 248.9796, 50},            // 48/98 from 398 down to 300
      {"451 MAIN ST", "", 3, 351.0204, 50},             // odd side
      {"100 MAIN ST", "54021", 0, 0, 0},                // the first end
      {"150 main st", "54022", 5, 1000, 1051.0204},     // the other zip
      {"51 Sveavägen", "", 4, 0, -51.0204},
      {"51B SVEAVÄGEN", "11122", 4, 0, -51.0204},
  };
  for (const Forward& c : kCases) {
    const LocateResult result = index_->Locate(c.query, c.zip);
    ASSERT_EQ(result.status, LocateStatus::found) << c.query;
    // 150 MAIN ST exists in both 54021 and 54022, so its rows must name a zip to get a single
    // place.
    ASSERT_EQ(result.places.size(), 1u) << c.query;
    EXPECT_EQ(result.places[0].range.segment, c.segment) << c.query;
    // The expected values are rounded to four decimals, hence the loose tolerance. For 51
    // Sveavägen, (51 - 1) / (99 - 1) * -100 = -51.0204, and the suffix in 51B does not move the
    // point.
    EXPECT_NEAR(result.places[0].point.x, c.x, 1e-3) << c.query;
    EXPECT_NEAR(result.places[0].point.y, c.y, 1e-3) << c.query;
  }
}

TEST_F(AddressIndexTest, OneNameInTwoZipCodesGivesBothPlaces) {
  const LocateResult result = index_->Locate("150 MAIN ST");
  ASSERT_EQ(result.status, LocateStatus::found);
  ASSERT_EQ(result.places.size(), 2u);
  EXPECT_EQ(result.places[0].range.zip, "54021");
  EXPECT_EQ(result.places[1].range.zip, "54022");
  // The place carries the name as the map spells it, although the match was made on the shared key
  // MAIN ST.
  EXPECT_EQ(result.places[1].range.street, "Main Street");
}

TEST_F(AddressIndexTest, ASuffixWordBeforeTheName) {
  // ParseAddressQuery alone leaves this suffix empty and takes "B Sveavägen" as the street. Locate
  // has to try the B as a suffix too, and its result carries the reading that matched.
  const LocateResult result = index_->Locate("51 B Sveavägen");
  ASSERT_EQ(result.status, LocateStatus::found);
  EXPECT_EQ(result.query.suffix, "B");
  EXPECT_EQ(result.places[0].range.segment, 4);
}

TEST_F(AddressIndexTest, NothingFoundGivesCandidates) {
  const LocateResult outside = index_->Locate("2000 MAIN ST");
  EXPECT_EQ(outside.status, LocateStatus::noRange);
  ASSERT_EQ(outside.ranges.size(), static_cast<std::size_t>(kCandidateCount));
  EXPECT_EQ(outside.ranges[0].first, 401);  // 1501 below 2000, the nearest
  EXPECT_EQ(outside.ranges[1].first, 398);

  // 450 lies between 401 and 499 but is even, so that range does not hold it; it is still the
  // closest one and leads the candidates.
  const LocateResult wrongSide = index_->Locate("450 MAIN ST");
  EXPECT_EQ(wrongSide.status, LocateStatus::noRange);
  EXPECT_EQ(wrongSide.ranges[0].first, 401);

  // The zip binds the candidates too: 401..499 spans 450 but belongs to 54021, so 100..198 of
  // 54022 comes first.
  const LocateResult otherZip = index_->Locate("450 MAIN ST", "54022");
  EXPECT_EQ(otherZip.status, LocateStatus::noRange);
  EXPECT_EQ(otherZip.ranges[0].zip, "54022");

  const LocateResult misspelt = index_->Locate("51 Sveavagen");
  EXPECT_EQ(misspelt.status, LocateStatus::noSuchStreet);
  ASSERT_FALSE(misspelt.names.empty());
  // The near names are given as keys, hence the capitals.
  EXPECT_EQ(misspelt.names[0], "SVEAVÄGEN");

  // ELM ST is a known name without any range, which is told apart from an unknown street: the
  // status is noRange and the list is empty.
  const LocateResult noAddresses = index_->Locate("10 ELM ST");
  EXPECT_EQ(noAddresses.status, LocateStatus::noRange);
  EXPECT_TRUE(noAddresses.ranges.empty());

  EXPECT_EQ(index_->Locate("MAIN ST").status, LocateStatus::badQuery);
}

TEST_F(AddressIndexTest, NearestSegmentGivesTheAddressAtItsClosestPoint) {
  // The closest point is (248.98, 50), 0.4898 along 398..300. That is 98 * 0.4898 / 2, about 24
  // steps of two down, so 398 - 48 = 350.
  const ReverseResult result = index_->Nearest(Point{248.98, 53});
  ASSERT_TRUE(result.found);
  EXPECT_EQ(result.place.range.segment, 2);
  EXPECT_EQ(result.number, 350);
  EXPECT_NEAR(result.distance, 3, 1e-9);
  EXPECT_EQ(index_->Nearest(Point{-3, -105}).number, 99);  // past the end: the end's address
  EXPECT_EQ(index_->Nearest(Point{-3, -105}).suffix, "B");
  // ELM ST, nearer, has no addresses and is passed over.
  EXPECT_EQ(index_->Nearest(Point{55, 55}).place.range.segment, 0);
}

TEST_F(AddressIndexTest, ReverseGivesBackWhatForwardPlaced) {
  // 300 MAIN ST falls on (300, 50), where segment 2 ends and segment 3 begins with 401. Both are
  // at distance 0, so the round trip holds only if the tie goes to segment 2.
  for (const char* query : {"150 MAIN ST", "262 MAIN ST", "300 MAIN ST", "396 MAIN ST", "457 MAIN ST", "3 Sveavägen"}) {
    // The zip picks one of the two places of 150 MAIN ST; Sveavägen is not in 54021 and is found
    // by the second search, without a zip.
    const LocateResult forward = index_->Locate(query, "54021");
    const LocateResult any = forward.status == LocateStatus::found ? forward : index_->Locate(query);
    ASSERT_EQ(any.status, LocateStatus::found) << query;
    const ReverseResult back = index_->Nearest(any.places[0].point);
    EXPECT_EQ(back.number, any.query.number) << query;
    EXPECT_NEAR(back.distance, 0, 1e-9) << query;
  }
}

// The distance from a point to a segment, by the textbook formula.
double Distance(const GridSegment& s, Point p) {
  const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
  // The random steps can both be 0, and such a segment is a point: t = 0 avoids a division by zero
  // and gives the distance to that point.
  double t = dx == 0 && dy == 0 ? 0 : ((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(s.from.x + t * dx - p.x, s.from.y + t * dy - p.y);
}

TEST(SegmentGrid, NearestAgreesWithLookingAtEverySegment) {
  // The seed is fixed, but the distributions may give other numbers under another standard
  // library. The test does not depend on them, since the expected distance is computed from the
  // same segments.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-2000, 2000);
  std::uniform_int_distribution<int> step(-300, 300);
  std::vector<GridSegment> segments;
  for (int i = 0; i < 500; ++i) {
    const Point a{static_cast<double>(coordinate(random)), static_cast<double>(coordinate(random))};
    segments.push_back({a, Point{a.x + step(random), a.y + (i % 7 == 0 ? 0 : step(random))}});
  }
  // It passes through the whole area, so it can be the nearest from places far from both its ends.
  segments.push_back({Point{-32768, -32768}, Point{32767, 32767}});  // one across everything
  const SegmentGrid grid(segments);
  std::uniform_int_distribution<int> anywhere(-40000, 40000);
  // The first 1000 points fall among the short segments; the others reach to 40000, past the
  // outermost segment end at 32767.
  for (int k = 0; k < 2000; ++k) {
    const Point p{static_cast<double>(k < 1000 ? coordinate(random) : anywhere(random)),
                  static_cast<double>(k < 1000 ? coordinate(random) : anywhere(random))};
    double best = Distance(segments[0], p);
    for (const GridSegment& s : segments) best = std::min(best, Distance(s, p));
    const NearestPoint nearest = grid.Nearest(p);
    ASSERT_GE(nearest.index, 0);
    EXPECT_NEAR(nearest.distance, best, 1e-6) << p.x << "," << p.y;
    // Two segments can be equally near, so the index is not compared with a fixed one: the segment
    // it names must lie at the best distance.
    EXPECT_NEAR(Distance(segments[nearest.index], p), best, 1e-6);
  }
}

TEST(SegmentGrid, NoSegmentsFindNothing) {
  const SegmentGrid grid(std::vector<GridSegment>{});
  // An index of -1 means that nothing was found, which is why the test above checks the index
  // before using it.
  EXPECT_EQ(grid.Nearest(Point{1, 2}).index, -1);
}

}  // namespace
}  // namespace streetmap
