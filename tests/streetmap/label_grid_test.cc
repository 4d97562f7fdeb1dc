#include "streetmap/draw/label_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace streetmap {
namespace {

TEST(BoxGrid, FindsTheOverlapsEveryPairFinds) {
  // 400 boxes of every turn and size, some reaching past the area, with a
  // linear congruential sequence of the test's own.
  uint32_t state = 12345;
  auto next = [&](double lo, double hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * (state >> 8) / double(1u << 24);
  };
  std::vector<TextBox> boxes;
  for (int i = 0; i < 400; ++i) {
    boxes.push_back(TextBox{Point{next(-100, 1100), next(-100, 900)}, next(-M_PI, M_PI), next(2, 160), next(2, 20)});
  }
  BoxGrid grid(Box{0, 0, 1000, 800, false}, 48);
  for (const TextBox& b : boxes) grid.Add(b);
  int overlapping = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    std::vector<int> expected;
    for (std::size_t j = 0; j < boxes.size(); ++j)
      if (BoxesOverlap(boxes[i], boxes[j])) expected.push_back(int(j));
    EXPECT_EQ(grid.Overlapping(boxes[i]), expected) << i;
    EXPECT_TRUE(grid.OverlapsAny(boxes[i]));  // itself
    overlapping += expected.size() > 1;
  }
  EXPECT_GT(overlapping, 40);  // the set has overlaps to find
  EXPECT_LT(overlapping, 400);
}

}  // namespace
}  // namespace streetmap
