#include "streetmap/map_faults.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "common/text_utils.h"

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

int SegmentCount(const street::SegmentTable& segments) {
  return std::clamp(segments.lastSegment + 1, 0, street::kSegmentCapacity);
}

int NameCount(const street::NameTable& names) {
  return std::clamp(names.lastName + 1, 0, street::kNameCapacity);
}

void FindZeroLengthAndDuplicates(const street::SegmentTable& segments, int count,
                                 std::vector<MapFault>& faults) {
  // Each segment as the pair of its end points, the smaller first, so that
  // both directions give the same key; sorted, equal keys stand together.
  std::vector<std::pair<uint64_t, int>> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const uint32_t a = EndKey(segments.records[i], 1);
    const uint32_t b = EndKey(segments.records[i], 2);
    if (a == b) faults.push_back({MapFaultKind::zeroLength, i});
    keys.emplace_back((uint64_t{std::min(a, b)} << 32) | std::max(a, b), i);
  }
  std::sort(keys.begin(), keys.end());
  // Sorted by key, then index: the first of a run is the earliest segment.
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t next = i + 1;
    for (; next < keys.size() && keys[next].first == keys[i].first; ++next) {
      faults.push_back({MapFaultKind::duplicate, keys[next].second, keys[i].second});
    }
    i = next;
  }
}

void FindDanglingEnds(const street::SegmentTable& segments, int count, std::vector<MapFault>& faults) {
  // Every end point of a segment of some length; a point that stands once
  // meets no other segment. A zero-length segment is a fault of its own.
  std::vector<std::tuple<uint32_t, int, int>> ends;
  ends.reserve(2 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const uint32_t a = EndKey(segments.records[i], 1);
    const uint32_t b = EndKey(segments.records[i], 2);
    if (a == b) continue;
    ends.emplace_back(a, i, 1);
    ends.emplace_back(b, i, 2);
  }
  std::sort(ends.begin(), ends.end());
  for (std::size_t i = 0; i < ends.size();) {
    std::size_t next = i + 1;
    while (next < ends.size() && std::get<0>(ends[next]) == std::get<0>(ends[i])) ++next;
    if (next == i + 1) {
      faults.push_back({MapFaultKind::danglingEnd, std::get<1>(ends[i]), -1, std::get<2>(ends[i])});
    }
    i = next;
  }
}

void FindRepeatedNames(const street::SegmentTable& segments, int count, const street::NameTable& names,
                       std::vector<MapFault>& faults) {
  const int nameCount = NameCount(names);
  std::vector<int> firstUse(static_cast<std::size_t>(nameCount), -1);
  for (int i = 0; i < count; ++i) {
    const int index = segments.records[i].nameIndex;
    if (index >= 0 && index < nameCount && firstUse[index] < 0) firstUse[index] = i;
  }
  // The latest earlier entry of each text.
  std::unordered_map<std::string_view, int> latest;
  latest.reserve(static_cast<std::size_t>(nameCount));
  for (int n = 0; n < nameCount; ++n) {
    const std::string_view text = street::FieldText(names.entries[n], street::kNameEntrySize);
    auto [place, added] = latest.try_emplace(text, n);
    if (added) continue;
    if (firstUse[n] >= 0) faults.push_back({MapFaultKind::repeatedName, firstUse[n], place->second});
    place->second = n;
  }
}

}  // namespace

std::vector<MapFault> FindMapFaults(const street::SegmentTable& segments, const street::NameTable& names) {
  const int count = SegmentCount(segments);
  std::vector<MapFault> faults;
  FindZeroLengthAndDuplicates(segments, count, faults);
  FindDanglingEnds(segments, count, faults);
  FindRepeatedNames(segments, count, names, faults);
  std::stable_sort(faults.begin(), faults.end(), [](const MapFault& a, const MapFault& b) {
    return std::tie(a.segment, a.kind, a.end) < std::tie(b.segment, b.kind, b.end);
  });
  return faults;
}

}  // namespace streetmap
