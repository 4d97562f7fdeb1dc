// One point and one box for every room: the label placer and the feature
// mapping, included together, share them.
#include "streetmap/geometry.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "streetmap/draw/label_placer.h"
#include "streetmap/gis/feature_mapping.h"

namespace streetmap {
namespace {

static_assert(std::is_same_v<decltype(LabelPlacement::centre), decltype(FeatureRecord::from)>);
static_assert(std::is_same_v<decltype(SourceFeature::lines)::value_type::value_type, Point>);

TEST(Geometry, LabelsAndFeaturesShareThePoint) {
  LabelPlacement label;
  label.centre = Point{12.5, -3};
  label.width = 4;
  label.height = 2;
  FeatureRecord record{};
  record.from = label.centre;
  record.to = label.Corners()[2];  // angle 0: the corner at (+width/2, +height/2)
  EXPECT_EQ(record.from.x, 12.5);
  EXPECT_EQ(record.from.y, -3);
  EXPECT_EQ(record.to.x, 14.5);
  EXPECT_EQ(record.to.y, -2);
}

TEST(Box, GrowsWithThePointsAdded) {
  Box box;
  EXPECT_TRUE(box.empty);
  EXPECT_EQ(box.Width(), 0);
  EXPECT_EQ(box.Height(), 0);
  box.Add(Point{3, -2});
  EXPECT_FALSE(box.empty);
  EXPECT_EQ(box.Width(), 0);
  box.Add(Point{-1, 4});
  box.Add(Point{5, 1});
  EXPECT_EQ(box.xMin, -1);
  EXPECT_EQ(box.xMax, 5);
  EXPECT_EQ(box.yMin, -2);
  EXPECT_EQ(box.yMax, 4);
  EXPECT_EQ(box.Width(), 6);
  EXPECT_EQ(box.Height(), 6);
  EXPECT_EQ(box.Centre().x, 2);
  EXPECT_EQ(box.Centre().y, 1);
}

Box BoxOf(Point a, Point b) {
  Box box;
  box.Add(a);
  box.Add(b);
  return box;
}

TEST(Box, OverlapsOnlyWithSharedArea) {
  const Box a = BoxOf({0, 0}, {10, 5});
  const struct {
    Box other;
    bool overlaps;
  } cases[] = {
      {BoxOf({2, 1}, {3, 2}), true},        // inside
      {BoxOf({9.5, 4.5}, {20, 20}), true},  // over a corner
      {BoxOf({-5, -5}, {20, 20}), true},    // around it
      {BoxOf({10, 0}, {20, 5}), false},     // touching the right edge
      {BoxOf({0, 5}, {10, 8}), false},      // touching on y
      {BoxOf({-3, -3}, {0, 0}), false},     // touching a corner
      {BoxOf({11, 0}, {12, 1}), false},     // apart
      {Box{}, false},                        // empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a.Overlaps(c.other), c.overlaps) << c.other.xMin << " " << c.other.yMin;
    EXPECT_EQ(c.other.Overlaps(a), c.overlaps) << c.other.xMin << " " << c.other.yMin;
  }
}

}  // namespace
}  // namespace streetmap
