#include "streetmap/draw/label_path.h"

#include <array>
#include <cstdint>
#include <utility>

#include "streetmap/draw/map_style.h"

namespace streetmap {
namespace {

// At one end point, at most this many segments of a name are paired, so
// that a point where thousands of segments meet stays linear; the rest
// end their paths there.
constexpr int kJoinsPerPoint = 8;

uint64_t PointKey(int nameId, int x, int y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(nameId)) << 32) |
         (static_cast<uint64_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}

struct End {
  int segment = -1;
  int end = 0;  // 0 at (x1, y1), 1 at (x2, y2)
};

// Each segment's neighbour at either end: the segment that continues it
// there, or none.
std::vector<std::array<End, 2>> LinkSegments(const std::vector<LabelSegment>& segments) {
  std::vector<std::array<End, 2>> next(segments.size());
  // Every end under its point's key, the ends at one point in the order of
  // the segments.
  std::vector<std::pair<uint64_t, End>> ends;
  ends.reserve(segments.size() * 2);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const LabelSegment& s = segments[i];
    if (s.x1 == s.x2 && s.y1 == s.y2) continue;  // a point joins nothing
    for (int end = 0; end < 2; ++end) {
      const uint64_t key = end == 0 ? PointKey(s.nameId, s.x1, s.y1) : PointKey(s.nameId, s.x2, s.y2);
      ends.push_back({key, End{static_cast<int>(i), end}});
    }
  }
  std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The direction leaving the point along a segment, in picture coordinates.
  auto away = [&](End e) {
    const LabelSegment& s = segments[e.segment];
    return e.end == 0 ? std::atan2(s.py2 - s.py1, s.px2 - s.px1) : std::atan2(s.py1 - s.py2, s.px1 - s.px2);
  };
  std::vector<std::pair<double, std::pair<int, int>>> pairs;
  for (std::size_t from = 0, to = 0; from < ends.size(); from = to) {
    while (to < ends.size() && ends[to].first == ends[from].first) ++to;
    auto here = [&](int k) { return ends[from + k].second; };
    const int n = std::min<int>(static_cast<int>(to - from), kJoinsPerPoint);
    pairs.clear();
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        if (here(a).segment == here(b).segment) continue;
        // Leaving in opposite directions is going straight on.
        const double turn = std::fabs(WrapAngle(away(here(a)) - away(here(b)) - M_PI));
        pairs.push_back({turn, {a, b}});
      }
    }
    std::sort(pairs.begin(), pairs.end());
    bool used[kJoinsPerPoint] = {};
    for (const auto& [turn, ab] : pairs) {
      if (used[ab.first] || used[ab.second]) continue;
      used[ab.first] = used[ab.second] = true;
      const End a = here(ab.first), b = here(ab.second);
      next[a.segment][a.end] = b;
      next[b.segment][b.end] = a;
    }
  }
  return next;
}

}  // namespace

std::vector<LabelPath> BuildLabelPaths(const std::vector<LabelSegment>& segments) {
  const std::vector<std::array<End, 2>> next = LinkSegments(segments);
  std::vector<bool> taken(segments.size(), false);
  std::vector<LabelPath> paths;
  auto walk = [&](End from) {
    LabelPath path;
    path.nameId = segments[from.segment].nameId;
    path.classNumber = segments[from.segment].classNumber;
    End at = from;
    const LabelSegment& first = segments[at.segment];
    path.points.push_back(at.end == 0 ? Point{first.px1, first.py1} : Point{first.px2, first.py2});
    path.along.push_back(0);
    while (at.segment >= 0 && !taken[at.segment]) {
      taken[at.segment] = true;
      const LabelSegment& s = segments[at.segment];
      const Point to = at.end == 0 ? Point{s.px2, s.py2} : Point{s.px1, s.py1};
      const double length = std::hypot(to.x - path.points.back().x, to.y - path.points.back().y);
      if (ClassRank(s.classNumber) < ClassRank(path.classNumber)) path.classNumber = s.classNumber;
      if (length > 0 || path.pieces.empty()) {
        path.points.push_back(to);
        path.along.push_back(path.along.back() + length);
        path.pieces.push_back(at.segment);
      }
      const End onward = next[at.segment][1 - at.end];
      at = End{onward.segment, onward.end};
    }
    paths.push_back(std::move(path));
  };
  // Open paths from one of their ends, then what is left: rings, opened
  // at their first segment.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (taken[i]) continue;
    if (next[i][0].segment < 0) walk(End{static_cast<int>(i), 0});
    else if (next[i][1].segment < 0) walk(End{static_cast<int>(i), 1});
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!taken[i]) walk(End{static_cast<int>(i), 0});
  }
  return paths;
}


}  // namespace streetmap
