/*
 * Places a house number on the map's segments and gives a point the address nearest to it. The
 * constructor fills ranges_ and lines_ in step, so one index serves both, the lists in streets_
 * and the segments of grid_. Locate parses the text, looks the street up by its key and
 * interpolates the number on the ranges that hold it, or else collects close names or ranges.
 * Nearest goes the other way: the grid gives an index and a fraction, from which the number
 * follows.
 */
#include "streetmap/locate/address_index.h"

#include <algorithm>
#include <utility>

#include "common/address_record.h"
#include "common/text_utils.h"
#include "streetmap/locate/street_names.h"

namespace streetmap {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// An address field as shown: without blanks, "." for none as empty.
std::string FieldUtf8(const char* field, std::size_t size, const CodePage& codePage) {
  const std::string_view text = Trimmed(street::FieldText(field, size));
  if (text.empty() || text[0] == '.') return {};
  return codePage.ToUtf8(text);
}

// Compared by key, so "a" matches "A". An empty `a` matches nothing, so a query without a suffix
// prefers no segment.
bool SameLetters(std::string_view a, std::string_view b) {
  return !a.empty() && StreetNameKey(a) == StreetNameKey(b);
}

// How far the number lies outside the range, 0 inside.
int64_t DistanceFromRange(const AddressRange& range, int64_t number) {
  const int64_t low = std::min(range.first, range.second);
  const int64_t high = std::max(range.first, range.second);
  return number < low ? low - number : number > high ? number - high : 0;
}

// To the nearest whole number, halves away from zero.
int64_t RoundedHalfAway(double value) {
  // The cast cuts toward zero, so a negative value is rounded as its positive mirror: -2.5 gives
  // -3.
  return value >= 0 ? static_cast<int64_t>(value + 0.5) : -static_cast<int64_t>(-value + 0.5);
}

}  // namespace

bool RangeHolds(int32_t first, int32_t second, int64_t number) {
  if (number < std::min(first, second) || number > std::max(first, second)) return false;
  // Taken in 64 bits, as two 32-bit ends may lie too far apart for an int. 100 to 198 differ by
  // 98, so 151 is refused (51 is odd); 101 to 200 differ by 99, so every number between is held.
  const bool oneParity = (int64_t{second} - first) % 2 == 0;
  return !oneParity || (number - first) % 2 == 0;
}

double AddressFraction(int32_t first, int32_t second, int64_t number) {
  // Equal ends would divide by zero below. In a descending range both differences are negative:
  // 120 in 200 to 100 gives -80 / -100 = 0.8. Nothing is clamped; Locate asks only for numbers
  // that the range holds.
  if (first == second) return 0.5;
  return static_cast<double>(number - first) / static_cast<double>(int64_t{second} - first);
}

int64_t AddressAtFraction(int32_t first, int32_t second, double fraction) {
  const int64_t span = int64_t{second} - first;
  if (span == 0) return first;
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (span % 2 == 0) {
    // In steps of two from the first address, which keeps its parity.
    const int64_t steps = RoundedHalfAway(fraction * static_cast<double>(span / 2));
    // From 101 to 199 at 0.3, 49 steps give 14.7, rounded to 15, so 131; from 199 down to 101 the
    // steps are negative and give 169.
    return first + 2 * steps;
  }
  return first + RoundedHalfAway(fraction * static_cast<double>(span));
}

bool ParseAddressQuery(std::string_view text, AddressQuery& query, std::string& reason) {
  query = AddressQuery{};
  text = Trimmed(text);
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    query.number = query.number * 10 + (text[i] - '0');
    // Tested after each digit, so the number is small enough before the next multiplication and a
    // long run of digits can't overflow.
    if (query.number > kMaxAddressNumber) {
      reason = "the number is over " + std::to_string(kMaxAddressNumber);
      return false;
    }
    ++i;
  }
  if (i == 0) {
    reason = "no house number before the street's name";
    return false;
  }
  // In "1234A MAIN ST" the suffix is "A". In "1234 A MAIN ST" i already stands on a blank, so the
  // suffix is empty and the street is "A MAIN ST", which Locate may split.
  std::size_t wordEnd = i;
  while (wordEnd < text.size() && !IsBlank(text[wordEnd])) ++wordEnd;
  query.suffix = std::string(text.substr(i, wordEnd - i));
  query.street = std::string(Trimmed(text.substr(wordEnd)));
  if (query.street.empty()) {
    reason = "no street name after the number";
    return false;
  }
  return true;
}

AddressIndex::AddressIndex(const StreetMap& map, const CodePage& codePage) {
  std::vector<std::string> names;
  names.reserve(map.NameCount());
  for (int i = 0; i < map.NameCount(); ++i) {
    names.emplace_back(Trimmed(codePage.ToUtf8(street::FieldText(map.names->entries[i], street::kNameEntrySize))));
    Street& street = streets_[StreetNameKey(names.back())];
    if (street.name.empty()) street.name = names.back();
  }
  const int count = std::min(map.SegmentCount(), static_cast<int>(map.addresses.size()));
  for (int i = 0; i < count; ++i) {
    const street::AddressRecord& record = map.addresses[i];
    if (street::HoldsNoAddressInformation(record)) continue;
    const street::StreetSegment& s = map.segments->records[i];
    AddressRange range;
    range.segment = i;
    range.first = record.firstAddress;
    range.second = record.secondAddress;
    range.firstSuffix = FieldUtf8(record.firstSuffix, sizeof record.firstSuffix, codePage);
    range.secondSuffix = FieldUtf8(record.secondSuffix, sizeof record.secondSuffix, codePage);
    range.zip = FieldUtf8(record.zipCode, sizeof record.zipCode, codePage);
    // Without a valid name index the range is still kept: Nearest can return it, with an empty
    // street, but no entry of streets_ leads to it.
    const bool named = s.nameIndex >= 0 && s.nameIndex < map.NameCount();
    if (named) {
      // The size before the push below is the index this range will get. Each list ends up in
      // segment order, which the order of Locate's places rests on.
      streets_[StreetNameKey(names[s.nameIndex])].ranges.push_back(static_cast<int>(ranges_.size()));
      range.street = names[s.nameIndex];
    }
    lines_.push_back({Point{static_cast<double>(s.coord1), static_cast<double>(s.coord2)},
                      Point{static_cast<double>(s.coord3), static_cast<double>(s.coord4)}});
    ranges_.push_back(std::move(range));
  }
  grid_ = SegmentGrid(lines_);
}

const AddressIndex::Street* AddressIndex::Find(std::string_view name) const {
  auto it = streets_.find(StreetNameKey(name));
  return it == streets_.end() ? nullptr : &it->second;
}

Place AddressIndex::PlaceOf(int range, int64_t number) const {
  Place place;
  place.range = ranges_[range];
  place.fraction = AddressFraction(place.range.first, place.range.second, number);
  const GridSegment& line = lines_[range];
  place.point = {line.from.x + place.fraction * (line.to.x - line.from.x),
                 line.from.y + place.fraction * (line.to.y - line.from.y)};
  return place;
}

LocateResult AddressIndex::Locate(std::string_view text, std::string_view zip) const {
  LocateResult result;
  if (!ParseAddressQuery(text, result.query, result.reason)) return result;
  AddressQuery& query = result.query;
  const Street* street = Find(query.street);
  // "1234 N MAIN ST": a word of a suffix's width after the number is the
  // suffix when the whole is no street's name and the rest is.
  if (street == nullptr && query.suffix.empty()) {
    const std::size_t blank = query.street.find_first_of(" \t");
    if (blank != std::string::npos && blank < street::kSuffixSize) {
      const std::string rest(Trimmed(std::string_view(query.street).substr(blank)));
      if (const Street* other = Find(rest); other != nullptr) {
        // Cut out before query.street, from which it is read, is overwritten. If the rest is no
        // street either, the whole text is scored below.
        query.suffix = query.street.substr(0, blank);
        query.street = rest;
        street = other;
      }
    }
  }
  zip = Trimmed(zip);
  if (street == nullptr) {
    result.status = LocateStatus::noSuchStreet;
    const std::string key = StreetNameKey(query.street);
    std::vector<std::pair<int, const std::string*>> scored;
    for (const auto& [otherKey, other] : streets_) {
      if (!otherKey.empty()) scored.emplace_back(EditDistance(key, otherKey), &other.name);
    }
    // Ties go by name, as the order in which an unordered_map is walked is not fixed.
    const auto closer = [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : *a.second < *b.second;
    };
    const std::size_t kept = std::min<std::size_t>(scored.size(), kCandidateCount);
    std::partial_sort(scored.begin(), scored.begin() + kept, scored.end(), closer);
    for (std::size_t i = 0; i < kept; ++i) result.names.push_back(*scored[i].second);
    return result;
  }
  result.street = street->name;
  for (int range : street->ranges) {
    const AddressRange& r = ranges_[range];
    if (!zip.empty() && r.zip != zip) continue;
    if (RangeHolds(r.first, r.second, query.number)) result.places.push_back(PlaceOf(range, query.number));
  }
  if (!result.places.empty()) {
    result.status = LocateStatus::found;
    const auto suffixMatches = [&](const Place& p) {
      return SameLetters(query.suffix, p.range.firstSuffix) || SameLetters(query.suffix, p.range.secondSuffix);
    };
    std::stable_partition(result.places.begin(), result.places.end(), suffixMatches);
    return result;
  }
  result.status = LocateStatus::noRange;
  for (int range : street->ranges) result.ranges.push_back(ranges_[range]);
  const auto better = [&](const AddressRange& a, const AddressRange& b) {
    const bool aZip = zip.empty() || a.zip == zip, bZip = zip.empty() || b.zip == zip;
    if (aZip != bZip) return aZip;
    // The distance can be 0 here, for a number of the wrong parity (151 against 100 to 198) or one
    // whose range was passed over for its zip.
    const int64_t da = DistanceFromRange(a, query.number), db = DistanceFromRange(b, query.number);
    return da != db ? da < db : a.segment < b.segment;
  };
  std::sort(result.ranges.begin(), result.ranges.end(), better);
  if (result.ranges.size() > static_cast<std::size_t>(kCandidateCount)) result.ranges.resize(kCandidateCount);
  return result;
}

ReverseResult AddressIndex::Nearest(Point p) const {
  ReverseResult result;
  const NearestPoint nearest = grid_.Nearest(p);
  if (nearest.index < 0) return result;
  result.found = true;
  result.distance = nearest.distance;
  Place& place = result.place;
  place.range = ranges_[nearest.index];
  place.point = nearest.point;
  place.fraction = nearest.fraction;
  // Rounded, while the place keeps the exact fraction: 0.3 on 101 to 199 gives 131, which Locate
  // would put at 30 / 98, about 0.306.
  result.number = AddressAtFraction(place.range.first, place.range.second, nearest.fraction);
  result.suffix = nearest.fraction <= 0.5 ? place.range.firstSuffix : place.range.secondSuffix;
  return result;
}

}  // namespace streetmap
