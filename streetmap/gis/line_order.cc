/*
 * Chains lines through two hash maps keyed by last and first vertex: one pass starts at free
 * beginnings, a second takes the rest.
 */
#include "streetmap/gis/line_order.h"

#include <unordered_map>
#include <utility>

namespace streetmap {

std::vector<int> PathOrder(std::span<const LineEnds> lines) {
  const int count = static_cast<int>(lines.size());
  std::vector<int> order;
  order.reserve(lines.size());
  if (count <= 1) {
    for (int i = 0; i < count; ++i) order.push_back(i);
    return order;
  }
  std::unordered_map<uint32_t, int> endingAt;
  // The lines that start at a vertex, and how many of them are used up.
  std::unordered_map<uint32_t, std::pair<std::vector<int>, std::size_t>> startingAt;
  for (int i = 0; i < count; ++i) {
    ++endingAt[lines[i].last];
    startingAt[lines[i].first].first.push_back(i);
  }
  std::vector<bool> used(lines.size(), false);
  // The cursor never moves back, since used lines stay used, so a busy vertex is not rescanned.
  auto next = [&](uint32_t vertex) {
    auto found = startingAt.find(vertex);
    if (found == startingAt.end()) return -1;
    auto& [starting, taken] = found->second;
    while (taken < starting.size() && used[starting[taken]]) ++taken;
    return taken < starting.size() ? starting[taken] : -1;
  };
  auto follow = [&](int line) {
    while (line >= 0) {
      // Marked before the search, or a closed line would find itself again without end.
      used[line] = true;
      order.push_back(line);
      line = next(lines[line].last);
    }
  };
  for (int i = 0; i < count; ++i) {
    if (used[i]) continue;
    // A closed line ends at its own start: 5 to 5 alone gives 1 - 1 = 0.
    const int others = endingAt[lines[i].first] - (lines[i].last == lines[i].first ? 1 : 0);
    if (others == 0) follow(i);
  }
  // Branches can land here too: of 1-2, 2-3, 2-4 the first pass writes indexes 0 and 1, leaving 2.
  for (int i = 0; i < count; ++i) {
    if (!used[i]) follow(i);
  }
  return order;
}

}  // namespace streetmap
