#include "streetmap/draw/label_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace streetmap {
namespace {

// A linear congruential sequence of the tests' own: numbers from lo to hi.
struct Sequence {
  uint32_t state;
  double Next(double lo, double hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * (state >> 8) / double(1u << 24);
  }
};

// 400 boxes of every turn and size, some reaching past the area 0..1000 x 0..800.
std::vector<TextBox> RandomBoxes(Sequence& sequence) {
  std::vector<TextBox> boxes;
  for (int i = 0; i < 400; ++i) {
    const Point centre{sequence.Next(-100, 1100), sequence.Next(-100, 900)};
    const double angle = sequence.Next(-M_PI, M_PI), width = sequence.Next(2, 160);
    boxes.push_back(TextBox{centre, angle, width, sequence.Next(2, 20)});
  }
  return boxes;
}

TEST(BoxGrid, FindsTheOverlapsEveryPairFinds) {
  Sequence sequence{12345};
  const std::vector<TextBox> boxes = RandomBoxes(sequence);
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

TEST(BoxGrid, NearHoldsEveryBoxThatOverlapsATurnedBox) {
  Sequence sequence{54321};
  const std::vector<TextBox> boxes = RandomBoxes(sequence);
  auto next = [&](double lo, double hi) { return sequence.Next(lo, hi); };
  BoxGrid grid(Box{0, 0, 1000, 800, false}, 48);
  for (const TextBox& b : boxes) grid.Add(b);
  int found = 0;
  for (int q = 0; q < 200; ++q) {
    // Long thin queries, as a label's places along a street sweep.
    const TextBox query{Point{next(-100, 1100), next(-100, 900)}, next(-M_PI, M_PI), next(100, 700), next(4, 20)};
    std::vector<int> near;
    grid.Near(BoxGrid::Prepare(query), near);
    std::vector<int> sorted = near;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << q;  // each once
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      if (!BoxesOverlap(query, boxes[j])) continue;
      ++found;
      EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), int(j))) << q << " " << j;
    }
  }
  EXPECT_GT(found, 100);  // the queries overlap boxes to find
}

TEST(BoxGrid, NearLeavesTheCellsATurnedBoxMisses) {
  // A diagonal from (-40, -40) to (480, 480), 8 pixels across, over cells of
  // 48 pixels: it reaches the cells along the diagonal and the border cell
  // past the area's corner, not the far corners of its bounds.
  BoxGrid grid(Box{0, 0, 1000, 800, false}, 48);
  struct Case {
    Point centre;
    bool near;
  };
  const Case cases[] = {
      {{240, 240}, true},   // on the diagonal
      {{470, 470}, true},   // at its end
      {{-30, -30}, true},   // outside the area, in the corner cell
      {{460, 20}, false},   // the far corners of the diagonal's bounds
      {{20, 460}, false},
      {{900, 700}, false},  // past its end
  };
  for (const Case& c : cases) grid.Add(TextBox{c.centre, 0, 10, 10});
  const TextBox diagonal{Point{220, 220}, M_PI / 4, 520 * std::sqrt(2.0), 8};
  std::vector<int> near;
  grid.Near(BoxGrid::Prepare(diagonal), near);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(std::find(near.begin(), near.end(), int(i)) != near.end(), cases[i].near) << i;
  }
}

}  // namespace
}  // namespace streetmap
