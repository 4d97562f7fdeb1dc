#include "streetmap/draw/scale_bar.h"

#include <gtest/gtest.h>

namespace streetmap {
namespace {

TEST(ScaleBar, TheLongestRoundLengthThatFits) {
  const struct {
    double metresPerPixel;
    double maxLength;
    double metres;
    const char* label;
  } cases[] = {
      {4.3, 120, 500, "500 m"},        // 500 / 4.3 = 116 pixels; 1000 m would be 233
      {10, 120, 1000, "1 km"},         // 100 pixels
      {1, 120, 100, "100 m"},          // 200 m would be 200 pixels
      {1, 200, 200, "200 m"},          // exactly the longest
      {0.004, 120, 0.2, "0.2 m"},      // 50 pixels; 0.5 m would be 125
      {25, 120, 2000, "2 km"},         // 80 pixels
      {50000, 120, 5000000, "5000 km"},
      {1e-5, 120, 0.001, "0.001 m"},   // 1 mm is 100 pixels
  };
  for (const auto& c : cases) {
    const ScaleBar bar = ChooseScaleBar(c.metresPerPixel, c.maxLength);
    EXPECT_EQ(bar.metres, c.metres) << c.metresPerPixel;
    EXPECT_DOUBLE_EQ(bar.length, c.metres / c.metresPerPixel) << c.metresPerPixel;
    EXPECT_EQ(bar.label, c.label) << c.metresPerPixel;
  }
  // 1 mm would be 1000 pixels; a map with no length has no bar.
  for (double metresPerPixel : {1e-6, 0.0, -1.0}) {
    const ScaleBar none = ChooseScaleBar(metresPerPixel);
    EXPECT_EQ(none.metres, 0) << metresPerPixel;
    EXPECT_EQ(none.label, "") << metresPerPixel;
  }
}

}  // namespace
}  // namespace streetmap
