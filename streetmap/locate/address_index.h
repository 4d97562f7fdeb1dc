#pragma once
// The address index of a map: "1234 MAIN ST" placed on its segment by
// interpolation between the segment's two address numbers, and a point
// given the address of the nearest segment. Texts in UTF-8.
//
// A segment holds a number between its first and its second address, in
// either order. When both addresses are even, or both odd, the segment is
// one side of a street and holds numbers of that parity only; otherwise
// it holds every number between. The place of a number is interpolated
// linearly from the first end (first address) to the second end (second
// address); a segment of equal numbers places it at its midpoint.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "streetmap/check/street_map.h"
#include "streetmap/geometry.h"
#include "streetmap/io/code_page.h"
#include "streetmap/locate/segment_grid.h"

namespace streetmap {

// Whether a range from `first` to `second` holds the number, by the rule above.
bool RangeHolds(int32_t first, int32_t second, int64_t number);
// Where the number lies along its segment: 0 at the first end, 1 at the
// second, 0.5 for a range of equal numbers.
double AddressFraction(int32_t first, int32_t second, int64_t number);
// The address at a fraction of the segment, rounded to a whole number; a
// range of one parity gives the nearest number of that parity.
int64_t AddressAtFraction(int32_t first, int32_t second, double fraction);

// What a user types: a number, an optional suffix (1234A, or "1234 A"), a
// street name.
struct AddressQuery {
  int64_t number = 0;
  std::string suffix;
  std::string street;
};

// The number and the words of a query: a number of digits first, up to
// kMaxAddressNumber, then the street's name. A suffix joined to the number
// (1234A) is the query's; a separate one is decided by the index. False
// with the reason when the text has no number or no name.
inline constexpr int64_t kMaxAddressNumber = INT32_MAX;
bool ParseAddressQuery(std::string_view text, AddressQuery& query, std::string& reason);

// One segment's address information, its texts without blanks and "." as empty.
struct AddressRange {
  int segment = -1;  // from 0
  int32_t first = 0;
  int32_t second = 0;
  std::string firstSuffix;
  std::string secondSuffix;
  std::string zip;
  std::string street;  // the segment's name
};

struct Place {
  AddressRange range;
  Point point;         // map units
  double fraction = 0;
};

enum class LocateStatus { found, badQuery, noSuchStreet, noRange };

// At most this many candidates when nothing is found.
inline constexpr int kCandidateCount = 5;

struct LocateResult {
  LocateStatus status = LocateStatus::badQuery;
  std::string reason;   // badQuery: why the text is no address
  AddressQuery query;
  std::string street;   // the name found, as the map spells it
  // found: every segment that holds the number, those whose suffix is the
  // query's first, then in segment order.
  std::vector<Place> places;
  // noRange: the street's ranges, those of the zip asked for first, then
  // the nearest to the number.
  std::vector<AddressRange> ranges;
  // noSuchStreet: the names nearest by edit distance of their keys.
  std::vector<std::string> names;
};

struct ReverseResult {
  bool found = false;  // false only for a map without address information
  Place place;         // the nearest segment and its closest point
  int64_t number = 0;
  std::string suffix;  // that of the nearer end
  double distance = 0;
};

class AddressIndex {
 public:
  // The map's names are decoded from `codePage`. Segments without address
  // information are left out.
  AddressIndex(const StreetMap& map, const CodePage& codePage);

  int RangeCount() const { return static_cast<int>(ranges_.size()); }
  // `zip` empty: any zip code.
  LocateResult Locate(std::string_view query, std::string_view zip = {}) const;
  // The nearest segment with address information to a point in map units.
  ReverseResult Nearest(Point p) const;

 private:
  struct Street {
    std::string name;
    std::vector<int> ranges;  // into ranges_
  };
  std::vector<AddressRange> ranges_;
  std::vector<GridSegment> lines_;  // one per range
  std::unordered_map<std::string, Street> streets_;  // by StreetNameKey
  SegmentGrid grid_;

  const Street* Find(std::string_view name) const;
  Place PlaceOf(int range, int64_t number) const;
};

}  // namespace streetmap
