#include "streetmap/check/map_faults.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "common/text_utils.h"
#include "streetmap/check/radix_sort.h"

namespace streetmap {
namespace {

// An end point as one key: x in the high half, y in the low one.
uint32_t PointKey(int16_t x, int16_t y) {
  return (uint32_t{static_cast<uint16_t>(x)} << 16) | static_cast<uint16_t>(y);
}

// The text's words are x1 y1 x2 y2: end 1 is (coord1, coord2), end 2 is
// (coord3, coord4).
uint32_t EndKey(const street::StreetSegment& segment, int end) {
  return end == 1 ? PointKey(segment.coord1, segment.coord2) : PointKey(segment.coord3, segment.coord4);
}

// What was found for one segment; the faults are given out segment by
// segment from these, so that they need no sorting. Eight bytes: the
// indexes of a segment table and a name table fit in 16 bits.
struct SegmentFaults {
  int16_t duplicateOf = -1;
  int16_t repeatsEntry = -1;
  bool zeroLength = false;
  bool dangling[2] = {false, false};
};
static_assert(street::kSegmentCapacity <= INT16_MAX && street::kNameCapacity <= INT16_MAX);

void FindZeroLength(const street::SegmentTable& segments, std::vector<SegmentFaults>& found) {
  for (std::size_t i = 0; i < found.size(); ++i) {
    found[i].zeroLength = EndKey(segments.records[i], 1) == EndKey(segments.records[i], 2);
  }
}

// After the zero-length segments and the dangling ends: a segment of some
// length with an end that meets no other segment has no duplicate (its
// duplicate would meet it there), so only the others are compared.
void FindDuplicates(const street::SegmentTable& segments, std::vector<SegmentFaults>& found) {
  // Each segment as the pair of its end points, the smaller first, so that
  // both directions give the same key; sorted (stable), equal keys stand
  // together, the earliest segment first.
  const int count = static_cast<int>(found.size());
  std::vector<std::pair<uint64_t, int>> keys;
  keys.reserve(found.size());
  for (int i = 0; i < count; ++i) {
    if (!found[i].zeroLength && (found[i].dangling[0] || found[i].dangling[1])) continue;
    const uint32_t a = EndKey(segments.records[i], 1);
    const uint32_t b = EndKey(segments.records[i], 2);
    keys.emplace_back((uint64_t{std::min(a, b)} << 32) | std::max(a, b), i);
  }
  StableRadixSort(keys, 64, [](const std::pair<uint64_t, int>& key) { return key.first; });
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t next = i + 1;
    for (; next < keys.size() && keys[next].first == keys[i].first; ++next) {
      found[keys[next].second].duplicateOf = static_cast<int16_t>(keys[i].second);
    }
    i = next;
  }
}

void FindDanglingEnds(const street::SegmentTable& segments, std::vector<SegmentFaults>& found) {
  // How often each end point of a segment of some length stands, in a
  // table at most half full: a slot taken by another point passes the
  // search on to the next. A point that stands once meets no other segment;
  // a zero-length segment is a fault of its own. (A sort of the ends took
  // three times as long and twice the memory.)
  int bits = 4;
  while ((std::size_t{1} << bits) < 4 * found.size()) ++bits;
  const std::size_t size = std::size_t{1} << bits;
  std::vector<uint32_t> points(size);
  std::vector<uint8_t> seen(size, 0);  // 0: empty, 1: one end, 2: more
  auto slotOf = [&](uint32_t point) {
    std::size_t slot = (point * 0x9E3779B1u) >> (32 - bits);
    while (seen[slot] != 0 && points[slot] != point) slot = (slot + 1) & (size - 1);
    return slot;
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].zeroLength) continue;
    for (int end = 1; end <= 2; ++end) {
      const uint32_t point = EndKey(segments.records[i], end);
      const std::size_t slot = slotOf(point);
      points[slot] = point;
      seen[slot] = seen[slot] == 0 ? 1 : 2;
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].zeroLength) continue;
    for (int end = 1; end <= 2; ++end) found[i].dangling[end - 1] = seen[slotOf(EndKey(segments.records[i], end))] == 1;
  }
}

void FindRepeatedNames(const street::SegmentTable& segments, const street::NameTable& names,
                       std::vector<SegmentFaults>& found) {
  const int nameCount = std::clamp(names.lastName + 1, 0, street::kNameCapacity);
  std::vector<int> firstUse(static_cast<std::size_t>(nameCount), -1);
  for (int i = static_cast<int>(found.size()) - 1; i >= 0; --i) {
    const int index = segments.records[i].nameIndex;
    if (index >= 0 && index < nameCount) firstUse[index] = i;
  }
  // The latest earlier entry of each text, in a table at most half full
  // whose slots hold an entry, -1 when empty; a taken slot of another text
  // passes the search on to the next.
  std::size_t size = 16;
  while (size < 2 * static_cast<std::size_t>(nameCount)) size *= 2;
  std::vector<int16_t> latest(size, -1);
  const std::hash<std::string_view> hash;
  auto text = [&names](int entry) { return street::FieldText(names.entries[entry], street::kNameEntrySize); };
  for (int n = 0; n < nameCount; ++n) {
    const std::string_view name = text(n);
    std::size_t slot = hash(name) & (size - 1);
    while (latest[slot] >= 0 && text(latest[slot]) != name) slot = (slot + 1) & (size - 1);
    if (latest[slot] >= 0 && firstUse[n] >= 0) found[firstUse[n]].repeatsEntry = latest[slot];
    latest[slot] = static_cast<int16_t>(n);
  }
}

}  // namespace

namespace {

std::vector<SegmentFaults> FindSegmentFaults(const street::SegmentTable& segments, const street::NameTable& names) {
  const int count = std::clamp(segments.lastSegment + 1, 0, street::kSegmentCapacity);
  std::vector<SegmentFaults> found(static_cast<std::size_t>(count));
  FindZeroLength(segments, found);
  FindDanglingEnds(segments, found);
  FindDuplicates(segments, found);
  FindRepeatedNames(segments, names, found);
  return found;
}

// Gives out the faults segment by segment, in the order of their kinds.
template <typename Take>
void GiveFaults(const std::vector<SegmentFaults>& found, Take&& take) {
  const int count = static_cast<int>(found.size());
  for (int i = 0; i < count; ++i) {
    const SegmentFaults& f = found[i];
    if (f.zeroLength) take(MapFault{MapFaultKind::zeroLength, i});
    if (f.duplicateOf >= 0) take(MapFault{MapFaultKind::duplicate, i, f.duplicateOf});
    for (int end = 1; end <= 2; ++end) {
      if (f.dangling[end - 1]) take(MapFault{MapFaultKind::danglingEnd, i, -1, end});
    }
    if (f.repeatsEntry >= 0) take(MapFault{MapFaultKind::repeatedName, i, f.repeatsEntry});
  }
}

}  // namespace

std::vector<MapFault> FindMapFaults(const street::SegmentTable& segments, const street::NameTable& names) {
  const std::vector<SegmentFaults> found = FindSegmentFaults(segments, names);
  std::size_t faultCount = 0;
  for (const SegmentFaults& f : found) {
    faultCount += f.zeroLength + (f.duplicateOf >= 0) + f.dangling[0] + f.dangling[1] + (f.repeatsEntry >= 0);
  }
  std::vector<MapFault> faults;
  faults.reserve(faultCount);
  GiveFaults(found, [&faults](const MapFault& fault) { faults.push_back(fault); });
  return faults;
}

void ForEachMapFault(const street::SegmentTable& segments, const street::NameTable& names,
                     const std::function<void(const MapFault&)>& take) {
  GiveFaults(FindSegmentFaults(segments, names), take);
}

}  // namespace streetmap
