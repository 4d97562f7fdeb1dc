#pragma once
// The one sort of the whole-map checks: items by a whole-number key, in
// linear time, so that checking a map stays about as fast as reading it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace streetmap {

// Sorts `items` by key(item), a number of `keyBits` bits, keeping items of
// equal keys in the order they came: a radix sort, lowest digit first, in
// linear time. (A comparison sort of a map's end points, spread over the
// whole plane, took a third of the whole-map checks.)
template <typename Item, typename Key>
void StableRadixSort(std::vector<Item>& items, int keyBits, Key key) {
  if (items.size() < 2) return;
  constexpr int kDigitBits = 11;
  constexpr uint64_t kDigitMask = (uint64_t{1} << kDigitBits) - 1;
  std::vector<Item> sorted(items.size());
  std::array<uint32_t, kDigitMask + 1> start;
  for (int shift = 0; shift < keyBits; shift += kDigitBits) {
    start.fill(0);
    for (const Item& item : items) ++start[(key(item) >> shift) & kDigitMask];
    // A digit that all items share moves none of them.
    if (std::find(start.begin(), start.end(), items.size()) != start.end()) continue;
    uint32_t sum = 0;
    for (uint32_t& first : start) {
      const uint32_t count = first;
      first = sum;
      sum += count;
    }
    for (const Item& item : items) sorted[start[(key(item) >> shift) & kDigitMask]++] = item;
    items.swap(sorted);
  }
}

}  // namespace streetmap
