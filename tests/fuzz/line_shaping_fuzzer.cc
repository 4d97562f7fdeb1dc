// Lines of any shape, as a GIS layer might give them, built from the
// fuzzer's bytes (vertices on a small grid so that lines meet and repeat,
// or anywhere, or not finite), shaped as import shapes them: clipped to a
// box, their ends snapped, simplified, and their repeated map points
// dropped. Each pass keeps its promise:
// - clipping leaves only vertices in the box, and only line features with
//   lines (where every vertex is finite and moderate: a vertex that is not
//   stays, for the mapping to refuse);
// - snapping moves only line ends, none further than the tolerance;
// - simplification keeps every end and every point that two vertices share,
//   leaves each line a subsequence of what it was, and every vertex it drops
//   within the tolerance of the segment that replaces it;
// - after dropping, no two vertices in a row round to the same map point.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "streetmap/gis/line_shaping.h"

namespace {

using streetmap::Box;
using streetmap::Point;
using streetmap::SourceFeature;

using Input = FuzzBytes;

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

double DistanceToSegment(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool AllFinite(const std::vector<SourceFeature>& features) {
  for (const SourceFeature& feature : features) {
    for (const auto& line : feature.lines) {
      for (const Point& p : line) {
        if (!Finite(p)) return false;
      }
    }
  }
  return true;
}

std::vector<SourceFeature> MakeFeatures(Input& in) {
  std::vector<SourceFeature> features;
  const int featureCount = in.Byte() % 8;
  for (int f = 0; f < featureCount && !in.Empty(); ++f) {
    SourceFeature feature;
    feature.id = f;
    feature.hasLineGeometry = in.Byte() % 16 != 0;
    const int lineCount = in.Byte() % 3 + 1;
    for (int l = 0; l < lineCount && !in.Empty(); ++l) {
      std::vector<Point> line;
      const int vertices = in.Byte() % 24;
      for (int v = 0; v < vertices && !in.Empty(); ++v) {
        const uint8_t how = in.Byte();
        if (how < 200) {
          // A grid of 16 by 16 cells a tenth apart: lines cross and repeat.
          line.push_back({(how % 16) / 10.0, ((how / 16) % 16) / 10.0});
        } else {
          line.push_back({in.AnyReal(), in.AnyReal()});
        }
      }
      feature.lines.push_back(std::move(line));
    }
    features.push_back(std::move(feature));
  }
  return features;
}

// Whether every vertex is finite and small enough that no product of two
// differences overflows.
bool Moderate(const std::vector<SourceFeature>& features) {
  for (const SourceFeature& feature : features) {
    for (const auto& line : feature.lines) {
      for (const Point& p : line) {
        if (!(std::fabs(p.x) < 1e150 && std::fabs(p.y) < 1e150)) return false;
      }
    }
  }
  return true;
}

// A vertex that is not finite is kept with its neighbours, for the mapping
// to refuse the feature by its value: the promise holds for the others.
void CheckClip(std::vector<SourceFeature> features, const Box& box) {
  const bool moderate = Moderate(features);
  streetmap::ClipToBox(features, box);
  if (!moderate) return;
  const double slack = 1e-9 * (1.0 + std::fabs(box.xMin) + std::fabs(box.xMax) + std::fabs(box.yMin) +
                               std::fabs(box.yMax));
  for (const SourceFeature& feature : features) {
    if (!feature.hasLineGeometry) continue;
    FUZZ_CHECK(!feature.lines.empty());
    for (const auto& line : feature.lines) {
      for (const Point& p : line) {
        FUZZ_CHECK(Finite(p));
        FUZZ_CHECK(p.x >= box.xMin - slack && p.x <= box.xMax + slack);
        FUZZ_CHECK(p.y >= box.yMin - slack && p.y <= box.yMax + slack);
      }
    }
  }
}

void CheckSnap(std::vector<SourceFeature>& features, double tolerance) {
  const std::vector<SourceFeature> before = features;
  streetmap::SnapEnds(features, tolerance);
  for (std::size_t f = 0; f < features.size(); ++f) {
    FUZZ_CHECK(features[f].lines.size() == before[f].lines.size());
    for (std::size_t l = 0; l < features[f].lines.size(); ++l) {
      const auto& line = features[f].lines[l];
      const auto& old = before[f].lines[l];
      FUZZ_CHECK(line.size() == old.size());
      for (std::size_t v = 0; v < line.size(); ++v) {
        const bool end = v == 0 || v + 1 == line.size();
        if (!end || !Finite(old[v])) {
          FUZZ_CHECK(Same(line[v], old[v]) || (!Finite(old[v]) && !Finite(line[v])));
        } else {
          FUZZ_CHECK(std::hypot(line[v].x - old[v].x, line[v].y - old[v].y) <= tolerance * (1 + 1e-12));
        }
      }
    }
  }
}

void CheckSimplify(std::vector<SourceFeature>& features, double tolerance) {
  const std::vector<SourceFeature> before = features;
  // How many vertices lie at each point, over all lines.
  std::map<std::pair<double, double>, int> uses;
  for (const SourceFeature& feature : before) {
    for (const auto& line : feature.lines) {
      for (const Point& p : line) ++uses[{p.x, p.y}];
    }
  }
  streetmap::SimplifyLines(features, tolerance);
  for (std::size_t f = 0; f < features.size(); ++f) {
    FUZZ_CHECK(features[f].lines.size() == before[f].lines.size());
    for (std::size_t l = 0; l < features[f].lines.size(); ++l) {
      const auto& line = features[f].lines[l];
      const auto& old = before[f].lines[l];
      if (old.empty()) continue;
      FUZZ_CHECK(!line.empty());
      FUZZ_CHECK(Same(line.front(), old.front()) && Same(line.back(), old.back()));
      // A subsequence: walk the old line, matching the kept vertices in order.
      std::size_t kept = 0;
      std::size_t lastKept = 0;
      for (std::size_t v = 0; v < old.size(); ++v) {
        const bool mustStay = v == 0 || v + 1 == old.size() || !Finite(old[v]) || uses[{old[v].x, old[v].y}] > 1;
        if (kept < line.size() && Same(line[kept], old[v]) && (kept > 0 || v == 0)) {
          // Every vertex dropped since the last one kept lies near the new segment.
          for (std::size_t d = lastKept + 1; d < v; ++d) {
            // Where the segment's squared length overflows, no distance to it is exact.
            const double dx = old[v].x - old[lastKept].x;
            const double dy = old[v].y - old[lastKept].y;
            if (Finite(old[lastKept]) && Finite(old[v]) && Finite(old[d]) && std::isfinite(dx * dx + dy * dy)) {
              const double scale = 1 + std::fabs(old[d].x) + std::fabs(old[d].y);
              FUZZ_CHECK(DistanceToSegment(old[d], old[lastKept], old[v]) <= tolerance + 1e-9 * scale);
            }
          }
          ++kept;
          lastKept = v;
        } else {
          FUZZ_CHECK(!mustStay);
        }
      }
      FUZZ_CHECK(kept == line.size());
    }
  }
}

void CheckDropRepeated(std::vector<SourceFeature>& features, const streetmap::GeoTransform& transform) {
  streetmap::DropRepeatedMapPoints(features, transform);
  for (const SourceFeature& feature : features) {
    for (const auto& line : feature.lines) {
      for (std::size_t v = 1; v < line.size(); ++v) {
        const double ax = std::round((line[v - 1].x - transform.x0) / transform.scale);
        const double ay = std::round((line[v - 1].y - transform.y0) / transform.scale);
        const double bx = std::round((line[v].x - transform.x0) / transform.scale);
        const double by = std::round((line[v].y - transform.y0) / transform.scale);
        if (std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)) {
          FUZZ_CHECK(!(ax == bx && ay == by));
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in(data, size);
  const uint8_t choice = in.Byte();
  const double tolerance = (in.Byte() % 32) / 40.0;
  Box box;
  box.Add({(in.Byte() % 16) / 10.0 - 0.05, (in.Byte() % 16) / 10.0 - 0.05});
  box.Add({(in.Byte() % 16) / 10.0 + 0.05, (in.Byte() % 16) / 10.0 + 0.05});
  std::vector<SourceFeature> features = MakeFeatures(in);
  if (choice & 1) CheckClip(features, box);
  if (choice & 2) CheckSnap(features, tolerance);
  // The tolerance promises hold where the arithmetic does: finite vertices.
  if ((choice & 4) && AllFinite(features)) {
    CheckSimplify(features, tolerance);
  } else if (choice & 4) {
    streetmap::SimplifyLines(features, tolerance);
  }
  if (choice & 8) CheckDropRepeated(features, streetmap::GeoTransform{0.0, 0.0, 0.05 + (choice >> 4) / 16.0});
  return 0;
}
