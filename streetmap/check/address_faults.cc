#include "streetmap/check/address_faults.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/text_utils.h"

namespace streetmap {
namespace {

// An end point's key (x in the high half) above a segment's end in 13 bits
// (segment x 2, + 1 for end 2): a street's ends sort by point.
constexpr int kEndBits = 13;
static_assert(street::kSegmentCapacity * 2 <= (1 << kEndBits));

uint32_t PointKey(int16_t x, int16_t y) {
  return (uint32_t{static_cast<uint16_t>(x)} << 16) | static_cast<uint16_t>(y);
}

bool IsZeroLength(const street::StreetSegment& segment) {
  return segment.coord1 == segment.coord3 && segment.coord2 == segment.coord4;
}

bool IsFiveDigits(std::string_view zip) {
  return zip.size() == 5 && std::all_of(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What was read of one segment's record, once, and what was found for it;
// the faults are given out segment by segment from these.
// 24 bytes: counts and indexes of segments fit in 16 bits.
struct SegmentAddressFaults {
  uint64_t zipCode = 0;  // the zip code's bytes, the first highest (its text holds no zero byte)
  int16_t againstCount = 0;  // > 0: against its chain, as many ranges the other way
  int16_t againstOf = 0;
  int16_t overlaps = -1;
  bool range = false;    // a record with information and a number that is not 0
  bool hasZipCode = false;
  bool fiveDigits = false;
  bool zeroLength = false;
  bool zipCodeFault = false;
};
static_assert(street::kSegmentCapacity <= INT16_MAX);

void ReadRecords(std::span<const street::AddressRecord> addresses, std::vector<SegmentAddressFaults>& found) {
  for (std::size_t i = 0; i < found.size(); ++i) {
    const street::AddressRecord& record = addresses[i];
    if (street::HoldsNoAddressInformation(record)) continue;
    SegmentAddressFaults& f = found[i];
    f.range = record.firstAddress != 0 || record.secondAddress != 0;
    const std::string_view zip = ZipCodeText(record);
    for (char c : zip) f.zipCode = (f.zipCode << 8) | static_cast<unsigned char>(c);
    f.hasZipCode = !zip.empty();
    f.fiveDigits = IsFiveDigits(zip);
  }
}

// One street number per name entry, entries of the same text sharing
// one; gives how many streets there are. The texts go into a table at
// most half full, whose slots hold the first entry of each text (a
// comparison sort of the texts took longer than all the other address
// checks).
int StreetNumbers(const street::NameTable& names, std::vector<int16_t>& street) {
  const int nameCount = std::clamp(names.lastName + 1, 0, street::kNameCapacity);
  auto text = [&names](int n) { return street::FieldText(names.entries[n], street::kNameEntrySize); };
  street.assign(static_cast<std::size_t>(nameCount), -1);
  std::size_t size = 16;
  while (size < 2 * static_cast<std::size_t>(nameCount)) size *= 2;
  std::vector<int16_t> first(size, -1);
  const std::hash<std::string_view> hashOf;
  int16_t numbers = 0;
  for (int n = 0; n < nameCount; ++n) {
    const std::string_view name = text(n);
    std::size_t slot = hashOf(name) & (size - 1);
    while (first[slot] >= 0 && text(first[slot]) != name) slot = (slot + 1) & (size - 1);
    if (first[slot] < 0) {
      first[slot] = static_cast<int16_t>(n);
      street[n] = numbers++;
    } else {
      street[n] = street[first[slot]];
    }
  }
  return numbers;
}

// The segments of each street, in segment order: those of street k are
// order[first[k]] up to order[first[k + 1]]. A segment whose name entry is
// not in the table is of none.
struct StreetGroups {
  std::vector<int16_t> order;
  std::vector<int> first;

  std::span<const int16_t> Of(int street) const {
    return std::span(order).subspan(first[street], first[street + 1] - first[street]);
  }
};

StreetGroups GroupByStreet(const street::SegmentTable& segments, const street::NameTable& names, int count) {
  std::vector<int16_t> streetOfEntry;
  const int streets = StreetNumbers(names, streetOfEntry);
  auto streetOf = [&](int i) {
    const int entry = segments.records[i].nameIndex;
    return entry >= 0 && entry < static_cast<int>(streetOfEntry.size()) ? streetOfEntry[entry] : -1;
  };
  StreetGroups groups;
  groups.first.assign(static_cast<std::size_t>(streets) + 1, 0);
  for (int i = 0; i < count; ++i) {
    const int street = streetOf(i);
    if (street >= 0) ++groups.first[street + 1];
  }
  for (int k = 0; k < streets; ++k) groups.first[k + 1] += groups.first[k];
  groups.order.resize(static_cast<std::size_t>(groups.first[streets]));
  std::vector<int> place(groups.first.begin(), groups.first.end() - 1);
  for (int i = 0; i < count; ++i) {
    const int street = streetOf(i);
    if (street >= 0) groups.order[place[street]++] = static_cast<int16_t>(i);
  }
  return groups;
}

// The links of the chains: for each segment end (segment x 2 + end - 1),
// the end of its street it meets, or -1 where it meets none or more than
// one.
std::vector<int> ChainLinks(const street::SegmentTable& segments, const StreetGroups& groups, int count) {
  std::vector<int> link(2 * static_cast<std::size_t>(count), -1);
  constexpr uint64_t kEndMask = (uint64_t{1} << kEndBits) - 1;
  std::vector<uint64_t> ends;
  for (std::size_t street = 0; street + 1 < groups.first.size(); ++street) {
    const std::span<const int16_t> group = groups.Of(static_cast<int>(street));
    if (group.size() < 2) continue;
    ends.clear();
    for (int i : group) {
      const street::StreetSegment& segment = segments.records[i];
      if (IsZeroLength(segment)) continue;
      const uint64_t low = static_cast<uint64_t>(i) << 1;
      ends.push_back((uint64_t{PointKey(segment.coord1, segment.coord2)} << kEndBits) | low);
      ends.push_back((uint64_t{PointKey(segment.coord3, segment.coord4)} << kEndBits) | low | 1);
    }
    std::sort(ends.begin(), ends.end());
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
  }
  return link;
}

void FindChainFaults(const street::SegmentTable& segments, const StreetGroups& groups,
                     std::span<const street::AddressRecord> addresses, std::vector<SegmentAddressFaults>& found) {
  const int count = static_cast<int>(found.size());
  const std::vector<int> link = ChainLinks(segments, groups, count);
  // +1: the chain runs through the segment from end 1 to end 2; -1: the
  // other way; 0: not reached yet.
  std::vector<int8_t> way(found.size(), 0);
  std::vector<int> stack;
  std::vector<int> chain;
  // +1: the range rises along the chain, -1 it falls, 0: no direction.
  auto direction = [&](int s) {
    const street::AddressRecord& record = addresses[s];
    if (!found[s].range || record.firstAddress == record.secondAddress) return 0;
    return (record.secondAddress > record.firstAddress ? 1 : -1) * way[s];
  };
  for (int start = 0; start < count; ++start) {
    // A chain of one segment has nothing to run against.
    if (way[start] != 0 || (link[2 * start] < 0 && link[2 * start + 1] < 0)) continue;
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
      found[s].againstCount = static_cast<int16_t>(std::max(rising, falling));
      found[s].againstOf = static_cast<int16_t>(rising + falling);
    }
  }
}

// One range of a street to compare: its zip code, then its numbers.
struct RangeItem {
  uint64_t zipCode;
  uint64_t numbers;  // the low number in the high half, the high one below, both offset to sort unsigned
  int segment;
};

uint64_t SortingKey(int32_t number) { return static_cast<uint32_t>(number) ^ 0x80000000u; }

void FindOverlaps(const StreetGroups& groups, std::span<const street::AddressRecord> addresses,
                  std::vector<SegmentAddressFaults>& found) {
  std::vector<RangeItem> ranges;
  auto low = [](const RangeItem& item) { return item.numbers >> 32; };
  auto high = [](const RangeItem& item) { return item.numbers & 0xFFFFFFFFu; };
  for (std::size_t street = 0; street + 1 < groups.first.size(); ++street) {
    const std::span<const int16_t> group = groups.Of(static_cast<int>(street));
    if (group.size() < 2) continue;
    ranges.clear();
    for (int i : group) {
      if (!found[i].range) continue;
      const street::AddressRecord& record = addresses[i];
      const int32_t lowNumber = std::min(record.firstAddress, record.secondAddress);
      const int32_t highNumber = std::max(record.firstAddress, record.secondAddress);
      ranges.push_back({found[i].zipCode, (SortingKey(lowNumber) << 32) | SortingKey(highNumber), i});
    }
    std::sort(ranges.begin(), ranges.end(), [](const RangeItem& a, const RangeItem& b) {
      return std::tie(a.zipCode, a.numbers, a.segment) < std::tie(b.zipCode, b.numbers, b.segment);
    });
    // Sorted by their low numbers (a range of one number before the longer
    // ones that begin there), a range shares more than an end number with
    // one before it exactly when the highest number before it lies above
    // its low one, and with one after it exactly when the next one's low
    // number lies below its high one.
    std::size_t reach = 0;  // of the zip code so far, the range that reaches highest
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const bool first = i == 0 || ranges[i].zipCode != ranges[i - 1].zipCode;
      if (first) reach = i;
      int other = -1;
      if (!first && high(ranges[reach]) > low(ranges[i])) {
        other = ranges[reach].segment;
      } else if (i + 1 < ranges.size() && ranges[i + 1].zipCode == ranges[i].zipCode &&
                 low(ranges[i + 1]) < high(ranges[i])) {
        other = ranges[i + 1].segment;
      }
      found[ranges[i].segment].overlaps = static_cast<int16_t>(other);
      if (high(ranges[i]) > high(ranges[reach])) reach = i;
    }
  }
}

// Marks the zip codes not of five digits when most are; gives how many of
// the `zipCodes` non-empty ones are (`fiveDigits`).
void FindZipCodes(std::vector<SegmentAddressFaults>& found, int& fiveDigits, int& zipCodes) {
  fiveDigits = 0;
  zipCodes = 0;
  for (const SegmentAddressFaults& f : found) {
    zipCodes += f.hasZipCode;
    fiveDigits += f.fiveDigits;
  }
  if (2 * fiveDigits <= zipCodes) return;
  for (SegmentAddressFaults& f : found) f.zipCodeFault = f.hasZipCode && !f.fiveDigits;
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
  ReadRecords(addresses, found);
  const StreetGroups groups = GroupByStreet(segments, names, count);
  FindChainFaults(segments, groups, addresses, found);
  FindOverlaps(groups, addresses, found);
  for (int i = 0; i < count; ++i) found[i].zeroLength = found[i].range && IsZeroLength(segments.records[i]);
  int fiveDigits = 0;
  int zipCodes = 0;
  FindZipCodes(found, fiveDigits, zipCodes);

  std::size_t faultCount = 0;
  for (const SegmentAddressFaults& f : found) {
    faultCount += (f.againstCount > 0) + (f.overlaps >= 0) + f.zeroLength + f.zipCodeFault;
  }
  faults.reserve(faultCount);
  for (int i = 0; i < count; ++i) {
    const SegmentAddressFaults& f = found[i];
    if (f.againstCount > 0) {
      faults.push_back({AddressFaultKind::againstChain, i, -1, f.againstCount, f.againstOf});
    }
    if (f.overlaps >= 0) faults.push_back({AddressFaultKind::overlap, i, f.overlaps});
    if (f.zeroLength) faults.push_back({AddressFaultKind::zeroLength, i});
    if (f.zipCodeFault) faults.push_back({AddressFaultKind::zipCode, i, -1, fiveDigits, zipCodes});
  }
  return faults;
}

}  // namespace streetmap
