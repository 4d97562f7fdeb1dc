#include "streetmap/check/address_faults.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>

#include "common/text_utils.h"
#include "streetmap/check/radix_sort.h"

namespace streetmap {
namespace {

// An end point's key (x in the high half) and a segment's end in 13 bits
// (segment x 2, + 1 for end 2), so that a street's end points sort on 43 bits.
constexpr int kEndBits = 13;
constexpr int kPointBits = 32;
static_assert(street::kSegmentCapacity * 2 <= (1 << kEndBits));
static_assert(street::kNameCapacity <= (1 << (64 - kPointBits - kEndBits)));

uint32_t PointKey(int16_t x, int16_t y) {
  return (uint32_t{static_cast<uint16_t>(x)} << 16) | static_cast<uint16_t>(y);
}

bool IsZeroLength(const street::StreetSegment& segment) {
  return segment.coord1 == segment.coord3 && segment.coord2 == segment.coord4;
}

// Whether the record gives the segment a range of address numbers.
bool HoldsRange(const street::AddressRecord& record) {
  return !street::HoldsNoAddressInformation(record) && (record.firstAddress != 0 || record.secondAddress != 0);
}

// What was found for one segment, given out segment by segment.
struct SegmentAddressFaults {
  int againstCount = 0;  // > 0: against its chain, as many ranges the other way
  int againstOf = 0;
  int overlaps = -1;
  bool zeroLength = false;
  bool zipCode = false;
};

// One street number per name entry: entries of the same text share it;
// -1 for a segment whose entry is not in the table.
std::vector<int16_t> StreetNumbers(const street::NameTable& names) {
  const int nameCount = std::clamp(names.lastName + 1, 0, street::kNameCapacity);
  auto text = [&names](int n) { return street::FieldText(names.entries[n], street::kNameEntrySize); };
  std::vector<int16_t> order(static_cast<std::size_t>(nameCount));
  for (int n = 0; n < nameCount; ++n) order[n] = static_cast<int16_t>(n);
  std::sort(order.begin(), order.end(), [&](int16_t a, int16_t b) { return text(a) < text(b); });
  std::vector<int16_t> street(static_cast<std::size_t>(nameCount));
  int16_t number = -1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || text(order[i]) != text(order[i - 1])) ++number;
    street[order[i]] = number;
  }
  return street;
}

int StreetOf(const street::StreetSegment& segment, const std::vector<int16_t>& streets) {
  const int entry = segment.nameIndex;
  return entry >= 0 && entry < static_cast<int>(streets.size()) ? streets[entry] : -1;
}

// The links of the chains: for each segment end (segment x 2 + end - 1),
// the end it meets, or -1 where it meets none of its street or more than one.
std::vector<int> ChainLinks(const street::SegmentTable& segments, const std::vector<int16_t>& streets, int count) {
  std::vector<uint64_t> ends;
  ends.reserve(2 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const street::StreetSegment& segment = segments.records[i];
    const int street = StreetOf(segment, streets);
    if (street < 0 || IsZeroLength(segment)) continue;
    const uint64_t high = uint64_t{static_cast<uint16_t>(street)} << (kPointBits + kEndBits);
    const uint64_t low = static_cast<uint64_t>(i) << 1;
    ends.push_back(high | (uint64_t{PointKey(segment.coord1, segment.coord2)} << kEndBits) | low);
    ends.push_back(high | (uint64_t{PointKey(segment.coord3, segment.coord4)} << kEndBits) | low | 1);
  }
  StableRadixSort(ends, 64 - kEndBits, [](uint64_t end) { return end >> kEndBits; });
  std::vector<int> link(2 * static_cast<std::size_t>(count), -1);
  constexpr uint64_t kEndMask = (uint64_t{1} << kEndBits) - 1;
  for (std::size_t i = 0; i < ends.size();) {
    std::size_t next = i + 1;
    while (next < ends.size() && (ends[next] >> kEndBits) == (ends[i] >> kEndBits)) ++next;
    if (next == i + 2) {
      const int a = static_cast<int>(ends[i] & kEndMask);
      const int b = static_cast<int>(ends[i + 1] & kEndMask);
      link[a] = b;
      link[b] = a;
    }
    i = next;
  }
  return link;
}

void FindChainFaults(const street::SegmentTable& segments, const std::vector<int16_t>& streets,
                     std::span<const street::AddressRecord> addresses, std::vector<SegmentAddressFaults>& found) {
  const int count = static_cast<int>(found.size());
  const std::vector<int> link = ChainLinks(segments, streets, count);
  // +1: the chain runs through the segment from end 1 to end 2; -1: the
  // other way; 0: not reached yet.
  std::vector<int8_t> way(found.size(), 0);
  std::vector<int> stack;
  std::vector<int> chain;
  // +1: the range rises along the chain, -1 it falls, 0: no direction.
  auto direction = [&](int s) {
    const street::AddressRecord& record = addresses[s];
    if (!HoldsRange(record) || record.firstAddress == record.secondAddress) return 0;
    return (record.secondAddress > record.firstAddress ? 1 : -1) * way[s];
  };
  for (int start = 0; start < count; ++start) {
    if (way[start] != 0 || StreetOf(segments.records[start], streets) < 0 || IsZeroLength(segments.records[start])) {
      continue;
    }
    way[start] = 1;
    stack.assign(1, start);
    chain.clear();
    while (!stack.empty()) {
      const int s = stack.back();
      stack.pop_back();
      chain.push_back(s);
      for (int end = 0; end < 2; ++end) {
        const int met = link[2 * static_cast<std::size_t>(s) + end];
        if (met < 0 || way[met >> 1] != 0) continue;
        // Through the end it leaves by, the chain enters the next segment,
        // which then runs forward when entered at its end 1; through the
        // end it came in by, it leaves the one before, forward when that
        // is left at its end 2.
        const bool leaving = (end == 1) == (way[s] > 0);
        const bool forward = leaving ? (met & 1) == 0 : (met & 1) == 1;
        way[met >> 1] = forward ? 1 : -1;
        stack.push_back(met >> 1);
      }
    }
    int rising = 0;
    int falling = 0;
    for (int s : chain) {
      const int d = direction(s);
      rising += d > 0;
      falling += d < 0;
    }
    if (rising == falling || rising == 0 || falling == 0) continue;
    const int minority = rising > falling ? -1 : 1;
    for (int s : chain) {
      if (direction(s) != minority) continue;
      found[s].againstCount = std::max(rising, falling);
      found[s].againstOf = rising + falling;
    }
  }
}

// One range to compare: its street and zip code, then its numbers.
struct RangeItem {
  int16_t street;
  char zipCode[street::kZipCodeSize];
  int32_t low;
  int32_t high;
  int16_t segment;
};

void FindOverlaps(const street::SegmentTable& segments, const std::vector<int16_t>& streets,
                  std::span<const street::AddressRecord> addresses, std::vector<SegmentAddressFaults>& found) {
  std::vector<RangeItem> ranges;
  ranges.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const street::AddressRecord& record = addresses[i];
    const int street = StreetOf(segments.records[i], streets);
    if (street < 0 || !HoldsRange(record)) continue;
    RangeItem item{};
    item.street = static_cast<int16_t>(street);
    const std::string_view zip = ZipCodeText(record);
    std::copy(zip.begin(), zip.end(), item.zipCode);
    item.low = std::min(record.firstAddress, record.secondAddress);
    item.high = std::max(record.firstAddress, record.secondAddress);
    item.segment = static_cast<int16_t>(i);
    ranges.push_back(item);
  }
  auto group = [](const RangeItem& a, const RangeItem& b) {
    return a.street == b.street && std::memcmp(a.zipCode, b.zipCode, sizeof a.zipCode) == 0;
  };
  std::sort(ranges.begin(), ranges.end(), [](const RangeItem& a, const RangeItem& b) {
    if (a.street != b.street) return a.street < b.street;
    const int zip = std::memcmp(a.zipCode, b.zipCode, sizeof a.zipCode);
    if (zip != 0) return zip < 0;
    return std::tie(a.low, a.high, a.segment) < std::tie(b.low, b.high, b.segment);
  });
  // Sorted by their low numbers (a range of one number before the longer
  // ones that begin there), a range shares more than an end number with
  // an earlier one exactly when the highest number before it lies above
  // its low one.
  std::size_t reach = 0;  // of the group so far, the range that reaches highest
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i == 0 || !group(ranges[i], ranges[i - 1])) {
      reach = i;
      continue;
    }
    if (ranges[reach].high > ranges[i].low) {
      const int a = ranges[reach].segment;
      const int b = ranges[i].segment;
      SegmentAddressFaults& later = found[std::max(a, b)];
      if (later.overlaps < 0) later.overlaps = std::min(a, b);
    }
    if (ranges[i].high > ranges[reach].high) reach = i;
  }
}

bool IsFiveDigits(std::string_view zip) {
  return zip.size() == 5 && std::all_of(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Marks the zip codes not of five digits when most are; gives how many of
// the `zipCodes` non-empty ones are (`fiveDigits`).
void FindZipCodes(std::span<const street::AddressRecord> addresses, std::vector<SegmentAddressFaults>& found,
                  int& fiveDigits, int& zipCodes) {
  fiveDigits = 0;
  zipCodes = 0;
  for (const street::AddressRecord& record : addresses) {
    if (street::HoldsNoAddressInformation(record)) continue;
    const std::string_view zip = ZipCodeText(record);
    if (zip.empty()) continue;
    ++zipCodes;
    fiveDigits += IsFiveDigits(zip);
  }
  if (2 * fiveDigits <= zipCodes) return;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (street::HoldsNoAddressInformation(addresses[i])) continue;
    const std::string_view zip = ZipCodeText(addresses[i]);
    found[i].zipCode = !zip.empty() && !IsFiveDigits(zip);
  }
}

}  // namespace

std::string_view ZipCodeText(const street::AddressRecord& record) {
  std::string_view zip = street::FieldText(record.zipCode, street::kZipCodeSize);
  while (!zip.empty() && street::IsWhitespace(zip.front())) zip.remove_prefix(1);
  while (!zip.empty() && street::IsWhitespace(zip.back())) zip.remove_suffix(1);
  if (!zip.empty() && zip.front() == '.') return {};
  return zip;
}

std::vector<AddressFault> FindAddressFaults(const street::SegmentTable& segments, const street::NameTable& names,
                                            std::span<const street::AddressRecord> addresses) {
  const int count = std::clamp(segments.lastSegment + 1, 0, street::kSegmentCapacity);
  std::vector<AddressFault> faults;
  if (addresses.size() != static_cast<std::size_t>(count)) return faults;
  std::vector<SegmentAddressFaults> found(addresses.size());
  const std::vector<int16_t> streets = StreetNumbers(names);
  FindChainFaults(segments, streets, addresses, found);
  FindOverlaps(segments, streets, addresses, found);
  for (int i = 0; i < count; ++i) found[i].zeroLength = HoldsRange(addresses[i]) && IsZeroLength(segments.records[i]);
  int fiveDigits = 0;
  int zipCodes = 0;
  FindZipCodes(addresses, found, fiveDigits, zipCodes);

  std::size_t faultCount = 0;
  for (const SegmentAddressFaults& f : found) {
    faultCount += (f.againstCount > 0) + (f.overlaps >= 0) + f.zeroLength + f.zipCode;
  }
  faults.reserve(faultCount);
  for (int i = 0; i < count; ++i) {
    const SegmentAddressFaults& f = found[i];
    if (f.againstCount > 0) {
      faults.push_back({AddressFaultKind::againstChain, i, -1, f.againstCount, f.againstOf});
    }
    if (f.overlaps >= 0) faults.push_back({AddressFaultKind::overlap, i, f.overlaps});
    if (f.zeroLength) faults.push_back({AddressFaultKind::zeroLength, i});
    if (f.zipCode) faults.push_back({AddressFaultKind::zipCode, i, -1, fiveDigits, zipCodes});
  }
  return faults;
}

}  // namespace streetmap
