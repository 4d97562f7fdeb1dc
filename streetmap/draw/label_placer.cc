/*
 * Chooses one spot for each run of a street name and decides whether the text fits there.
 * PlaceLabels works in passes: segments of one name that meet are joined into runs, and those that
 * also go on straight into stretches; each run offers its longest stretch as a candidate; the
 * candidates are sorted, then judged one by one against the labels already placed. Joining uses
 * the whole-number map coordinates, while lengths and boxes use picture coordinates. A label left
 * out stays in the result with its reason but blocks no later one.
 */
#include "streetmap/draw/label_placer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "streetmap/draw/map_style.h"

namespace streetmap {
namespace {

// Room left around a name inside its box, in pixels.
constexpr double kPadding = 2.0;
// Segments this close in direction continue one straight stretch.
constexpr double kStraightCosine = 0.9995;  // about 1.8 degrees
// At one end point, a segment is compared with at most this many others,
// so that a point where thousands of segments meet stays linear.
constexpr int kJoinsPerPoint = 8;

// Sets of segment indices, kept as trees of parents. Join hangs the larger root under the smaller,
// so a root is the smallest index of its set, whatever the order of the joins.
class UnionFind {
 public:
  explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  int Find(int i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<int> parent_;
};

// Two ends share a key only with the same name and the same point, as long as the coordinates fit
// in 16 bits. Name 5 at (1, -1) gives 0x000000050001FFFF; the casts to unsigned keep the -1 from
// spreading into the upper bits.
uint64_t PointKey(int nameId, int x, int y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(nameId)) << 32) |
         (static_cast<uint64_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}

bool Straight(const LabelSegment& a, const LabelSegment& b) {
  const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0) return false;
  // The absolute value makes it irrelevant which way either segment was drawn. A step of (100, 0)
  // followed by one of (100, 3) gives 100 / 100.045 = 0.99955 and is straight; (100, 4) gives
  // 0.9992 and is not.
  return std::fabs(ax * bx + ay * by) / (la * lb) >= kStraightCosine;
}

double PictureLength(const LabelSegment& s) { return std::hypot(s.px2 - s.px1, s.py2 - s.py1); }

struct Stretch {
  Point from, to;
  int longest = -1;  // index into the segments
  double length = 0;
};

Box BoundsOf(const LabelPlacement& label) {
  Box box;
  for (const Point& p : label.Corners()) box.Add(p);
  return box;
}

// Separating axes: the two edge directions of each box.
bool SeparatedOn(const std::array<Point, 4>& a, const std::array<Point, 4>& b, Point axis) {
  double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
  for (const Point& p : a) {
    const double d = p.x * axis.x + p.y * axis.y;
    minA = std::min(minA, d);
    maxA = std::max(maxA, d);
  }
  for (const Point& p : b) {
    const double d = p.x * axis.x + p.y * axis.y;
    minB = std::min(minB, d);
    maxB = std::max(maxB, d);
  }
  constexpr double kTouch = 1e-9;
  // The tolerance lets edges that only touch, give or take rounding, count as apart.
  return maxA <= minB + kTouch || maxB <= minA + kTouch;
}

}  // namespace

std::array<Point, 4> LabelPlacement::Corners() const {
  // At angle 0 the corners run top left, top right, bottom right, bottom left, since y points
  // down.
  const double c = std::cos(angle), s = std::sin(angle);
  const double hw = width / 2, hh = height / 2;
  // Along the street (c, s), across it (-s, c).
  return {Point{centre.x - hw * c + hh * s, centre.y - hw * s - hh * c},
          Point{centre.x + hw * c + hh * s, centre.y + hw * s - hh * c},
          Point{centre.x + hw * c - hh * s, centre.y + hw * s + hh * c},
          Point{centre.x - hw * c - hh * s, centre.y - hw * s + hh * c}};
}

bool BoxesOverlap(const LabelPlacement& a, const LabelPlacement& b) {
  const auto ca = a.Corners(), cb = b.Corners();
  const Point axes[4] = {{std::cos(a.angle), std::sin(a.angle)},
                         {-std::sin(a.angle), std::cos(a.angle)},
                         {std::cos(b.angle), std::sin(b.angle)},
                         {-std::sin(b.angle), std::cos(b.angle)}};
  for (const Point& axis : axes) {
    // One separating axis proves the boxes apart, and for two rectangles these four directions are
    // enough to find one if it exists.
    if (SeparatedOn(ca, cb, axis)) return false;
  }
  return true;
}

std::vector<LabelPlacement> PlaceLabels(const std::vector<LabelSegment>& segments,
                                        const std::vector<std::string>& texts,
                                        const std::function<double(int classNumber)>& sizeOfClass,
                                        const MeasureText& measure, const MeasureText& atLeast) {
  const std::size_t n = segments.size();
  UnionFind runs(n), stretches(n);
  std::unordered_map<uint64_t, std::vector<int>> atPoint;
  atPoint.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const LabelSegment& s = segments[i];
    for (uint64_t key : {PointKey(s.nameId, s.x1, s.y1), PointKey(s.nameId, s.x2, s.y2)}) {
      std::vector<int>& here = atPoint[key];
      // Joining with the first is enough, since everything in the list already belongs to its run.
      // Only the straightness test below is limited in number.
      if (!here.empty()) runs.Join(here.front(), static_cast<int>(i));
      const int compared = std::min<int>(static_cast<int>(here.size()), kJoinsPerPoint);
      for (int k = 0; k < compared; ++k) {
        if (Straight(segments[here[k]], s)) stretches.Join(here[k], static_cast<int>(i));
      }
      // A zero-length segment has both ends at one point and must not be listed there twice.
      if (here.empty() || here.back() != static_cast<int>(i)) here.push_back(static_cast<int>(i));
    }
  }

  // Each stretch: from the first to the last of its end points along the
  // direction of its longest segment.
  std::unordered_map<int, Stretch> stretchOf;
  std::unordered_map<int, std::vector<int>> membersOf;
  for (std::size_t i = 0; i < n; ++i) {
    const int root = stretches.Find(static_cast<int>(i));
    Stretch& st = stretchOf[root];
    membersOf[root].push_back(static_cast<int>(i));
    const double length = PictureLength(segments[i]);
    if (st.longest < 0 || length > PictureLength(segments[st.longest])) st.longest = static_cast<int>(i);
  }
  for (auto& [root, st] : stretchOf) {
    const LabelSegment& l = segments[st.longest];
    const double length = PictureLength(l);
    st.from = Point{l.px1, l.py1};
    st.to = Point{l.px2, l.py2};
    // The length stays 0, so the label ends as noRoom: the padding alone makes its box wider than
    // that.
    if (length == 0) continue;
    const double ux = (l.px2 - l.px1) / length, uy = (l.py2 - l.py1) / length;
    double lo = 0, hi = length;
    for (int i : membersOf[root]) {
      for (Point p : {Point{segments[i].px1, segments[i].py1}, Point{segments[i].px2, segments[i].py2}}) {
        // Distance along the longest segment, counted from its start. If that goes from (0, 0) to
        // (100, 0) and another member goes on to (150, 0), `hi` becomes 150 and so does the
        // length.
        const double d = (p.x - l.px1) * ux + (p.y - l.py1) * uy;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    }
    st.from = Point{l.px1 + lo * ux, l.py1 + lo * uy};
    st.to = Point{l.px1 + hi * ux, l.py1 + hi * uy};
    st.length = hi - lo;
  }

  // The longest stretch of each run.
  std::unordered_map<int, const Stretch*> bestOfRun;
  std::vector<int> runOrder;
  for (auto& [root, st] : stretchOf) {
    // A stretch lies within one run, because segments are joined into stretches only where they
    // are joined into runs too.
    const int run = runs.Find(root);
    auto found = bestOfRun.find(run);
    if (found == bestOfRun.end()) {
      // The pointer stays good because stretchOf is not changed any more. Equal lengths go to the
      // lower segment index below, since a hash map yields its entries in no fixed order.
      bestOfRun.emplace(run, &st);
      runOrder.push_back(run);
    } else if (st.length > found->second->length ||
               (st.length == found->second->length && st.longest < found->second->longest)) {
      found->second = &st;
    }
  }

  std::vector<LabelPlacement> candidates;
  candidates.reserve(runOrder.size());
  for (int run : runOrder) {
    const Stretch& st = *bestOfRun[run];
    const LabelSegment& l = segments[st.longest];
    LabelPlacement label;
    label.nameId = l.nameId;
    label.classNumber = l.classNumber;
    label.segment = l.segment;
    label.size = sizeOfClass(l.classNumber);
    label.stretchLength = st.length;
    Point a = st.from, b = st.to;
    // Reading from left to right; a vertical stretch reads upwards.
    if (b.x < a.x || (b.x == a.x && b.y > a.y)) std::swap(a, b);
    label.angle = st.length > 0 ? std::atan2(b.y - a.y, b.x - a.x) : 0.0;
    // Only rounding leads here: a tiny step in x can bring atan2 up to exactly pi/2, and such a
    // street has to read upwards as well.
    if (label.angle >= M_PI / 2) label.angle -= M_PI;
    label.centre = Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
    candidates.push_back(label);
  }
  // Must come before the placing loop, which keeps pointers into this vector.
  std::sort(candidates.begin(), candidates.end(), [](const LabelPlacement& a, const LabelPlacement& b) {
    if (ClassRank(a.classNumber) != ClassRank(b.classNumber))
      return ClassRank(a.classNumber) < ClassRank(b.classNumber);
    if (a.stretchLength != b.stretchLength) return a.stretchLength > b.stretchLength;
    return a.segment < b.segment;
  });

  std::vector<Box> placedBounds;
  std::vector<const LabelPlacement*> placed;
  // The outcome for the label's box as it stands.
  auto judge = [&](const LabelPlacement& label) {
    if (label.width > label.stretchLength) return LabelOutcome::noRoom;
    const Box bounds = BoundsOf(label);
    for (std::size_t k = 0; k < placed.size(); ++k) {
      if (!bounds.Overlaps(placedBounds[k])) continue;
      if (BoxesOverlap(label, *placed[k])) return LabelOutcome::overlaps;
    }
    return LabelOutcome::placed;
  };
  for (LabelPlacement& label : candidates) {
    const std::string& text = texts[label.nameId];
    if (atLeast) {
      // A smaller box about the same centre lies inside the real one.
      const TextExtent least = atLeast(text, label.size);
      label.width = least.width + 2 * kPadding;
      label.height = least.height;
      label.outcome = judge(label);
      if (label.outcome != LabelOutcome::placed) continue;
    }
    const TextExtent extent = measure(text, label.size);
    // With padding on both sides, a text 50 pixels wide needs a stretch of at least 54.
    label.width = extent.width + 2 * kPadding;
    label.height = extent.height;
    label.outcome = judge(label);
    if (label.outcome == LabelOutcome::placed) {
      placed.push_back(&label);
      placedBounds.push_back(BoundsOf(label));
    }
  }
  return candidates;
}

}  // namespace streetmap
