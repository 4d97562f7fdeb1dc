#include "streetmap/gis/line_shaping.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace streetmap {
namespace {

// Splits at the commas and reads each piece as a finite number; false
// unless there are exactly `count`.
bool ParseNumbers(const std::string& text, std::span<double> values) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if ((i + 1 < values.size()) != (end < text.size())) return false;
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    auto result = std::from_chars(first, last, values[i]);
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(values[i])) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

std::uint64_t Mix(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xbf58476d1ce4e5b9u;
  value ^= value >> 27;
  value *= 0x94d049bb133111ebu;
  return value ^ (value >> 31);
}

// A point as a key of exact coordinates; 0 and -0 are one point.
struct PointKey {
  double x;
  double y;
  bool operator==(const PointKey& other) const { return x == other.x && y == other.y; }
};
struct PointHash {
  std::size_t operator()(const PointKey& key) const {
    return Mix(std::bit_cast<std::uint64_t>(key.x + 0.0) ^ Mix(std::bit_cast<std::uint64_t>(key.y + 0.0)));
  }
};

bool Finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// Whether one vertex or more lie at each finite point, by the point's
// 64-bit hash: open addressing in one array of at least twice the points'
// room, 9 bytes a slot. Two points of one hash (about one layer in 10^9 of
// 100,000 vertices) would count as one, which keeps a vertex that could
// have gone: never a junction lost.
class PointCounts {
 public:
  explicit PointCounts(std::size_t points) {
    std::size_t size = 16;
    while (size < 2 * points) size *= 2;
    hashes_.resize(size);
    counts_.resize(size);
    mask_ = size - 1;
  }
  void Add(Point p) {
    std::uint8_t& count = counts_[Find(p)];
    if (count < 2) ++count;
  }
  int Count(Point p) { return counts_[Find(p)]; }

 private:
  // The slot of the point, or the empty one where it goes. Only finite
  // points come here, at most half the slots: the probe ends.
  std::size_t Find(Point p) {
    std::uint64_t hash = PointHash{}(PointKey{p.x, p.y});
    if (hash == 0) hash = 1;  // 0 marks an empty slot
    std::size_t at = hash & mask_;
    while (hashes_[at] != 0 && hashes_[at] != hash) at = (at + 1) & mask_;
    hashes_[at] = hash;
    return at;
  }
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint8_t> counts_;
  std::size_t mask_ = 0;
};

// Without hypot, so that the rounding and roots stay inline (no libm).
double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = 0.0;
  if (length2 > 0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Liang-Barsky: the stretch t0..t1 of p + t (q - p) in the box, and the
// edge that cuts each end (-1 where the segment's own end is inside).
struct Stretch {
  double t0 = 0.0;
  double t1 = 1.0;
  int edge0 = -1;
  int edge1 = -1;
};
bool ClipSegment(Point p, Point q, const Box& box, Stretch& s) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const double towards[4] = {-dx, dx, -dy, dy};  // xMin, xMax, yMin, yMax
  const double room[4] = {p.x - box.xMin, box.xMax - p.x, p.y - box.yMin, box.yMax - p.y};
  s = Stretch{};
  for (int edge = 0; edge < 4; ++edge) {
    if (towards[edge] == 0) {
      if (room[edge] < 0) return false;
      continue;
    }
    const double t = room[edge] / towards[edge];
    if (towards[edge] < 0) {
      if (t > s.t0) {
        s.t0 = t;
        s.edge0 = edge;
      }
    } else if (t < s.t1) {
      s.t1 = t;
      s.edge1 = edge;
    }
  }
  // On a segment far longer than the box, a cut next to an end can round to
  // the end itself (t 0 or 1): an end outside the box is cut all the same.
  auto outside = [&box](Point a) {
    if (a.x < box.xMin) return 0;
    if (a.x > box.xMax) return 1;
    if (a.y < box.yMin) return 2;
    if (a.y > box.yMax) return 3;
    return -1;
  };
  if (s.edge0 < 0) s.edge0 = outside(p);
  if (s.edge1 < 0) s.edge1 = outside(q);
  return s.t0 <= s.t1;
}

// The point at t on p..q, set exactly on the edge that cuts there and
// never outside the box; reckoned from the nearer end, which keeps the
// digits of a cut near an end of a long segment.
Point OnEdge(Point p, Point q, double t, int edge, const Box& box) {
  Point at = t <= 0.5 ? Point{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)}
                      : Point{q.x + (1 - t) * (p.x - q.x), q.y + (1 - t) * (p.y - q.y)};
  if (edge == 0) at.x = box.xMin;
  if (edge == 1) at.x = box.xMax;
  if (edge == 2) at.y = box.yMin;
  if (edge == 3) at.y = box.yMax;
  at.x = std::clamp(at.x, box.xMin, box.xMax);
  at.y = std::clamp(at.y, box.yMin, box.yMax);
  return at;
}

// Marks the vertices first..last of the run to keep: those further than
// the tolerance from the segment of the run's kept vertices about them.
void MarkRun(const std::vector<Point>& line, std::size_t first, std::size_t last, double tolerance,
             std::vector<char>& keep, std::vector<std::pair<std::size_t, std::size_t>>& stack) {
  stack.clear();
  stack.emplace_back(first, last);
  while (!stack.empty()) {
    auto [from, to] = stack.back();
    stack.pop_back();
    double furthest = -1.0;
    std::size_t at = from;
    for (std::size_t v = from + 1; v < to; ++v) {
      double distance = DistanceToSegment(line[v], line[from], line[to]);
      // Coordinates so far apart that the arithmetic overflows: keep the vertex.
      if (std::isnan(distance)) distance = std::numeric_limits<double>::infinity();
      if (distance > furthest) {
        furthest = distance;
        at = v;
      }
    }
    if (furthest > tolerance) {
      keep[at] = 1;
      stack.emplace_back(from, at);
      stack.emplace_back(at, to);
    }
  }
}

}  // namespace

bool ParseBox(const std::string& text, const char* option, Box& box, std::string& error) {
  double values[4];
  if (!ParseNumbers(text, values)) {
    error = std::string(option) + " \"" + text + "\" is not XMIN,YMIN,XMAX,YMAX (four numbers)";
    return false;
  }
  if (!(values[0] < values[2]) || !(values[1] < values[3])) {
    error = std::string(option) + " \"" + text + "\": each minimum must be below its maximum";
    return false;
  }
  box = Box{values[0], values[1], values[2], values[3], false};
  return true;
}

bool ParseTolerance(const std::string& text, const char* option, double& tolerance, std::string& error) {
  double value = 0;
  if (!ParseNumbers(text, std::span<double>(&value, 1))) {
    error = std::string(option) + " \"" + text + "\" is not a number";
    return false;
  }
  if (value < 0) {
    error = std::string(option) + " \"" + text + "\": the tolerance must not be negative";
    return false;
  }
  tolerance = value + 0.0;
  return true;
}

void ClipLine(std::span<const Point> line, const Box& box, std::vector<std::vector<Point>>& parts) {
  if (box.empty) return;
  bool open = false;  // the last part ends at line[v - 1], inside the box
  for (std::size_t v = 1; v < line.size(); ++v) {
    const Point p = line[v - 1];
    const Point q = line[v];
    Stretch s;
    // A stretch of no length on a segment that has one only touches the box.
    if (!ClipSegment(p, q, box, s) || (s.t0 == s.t1 && !Same(p, q))) {
      open = false;
      continue;
    }
    if (!open || s.edge0 >= 0) {
      parts.push_back({s.edge0 < 0 ? p : OnEdge(p, q, s.t0, s.edge0, box)});
    }
    parts.back().push_back(s.edge1 < 0 ? q : OnEdge(p, q, s.t1, s.edge1, box));
    open = s.edge1 < 0;
  }
}

void ClipFeature(SourceFeature& feature, const Box& box) {
  if (!feature.hasLineGeometry) return;
  std::vector<std::vector<Point>> parts;
  for (const auto& line : feature.lines) ClipLine(line, box, parts);
  feature.lines = std::move(parts);
}

void ClipToBox(std::vector<SourceFeature>& features, const Box& box) {
  for (SourceFeature& feature : features) ClipFeature(feature, box);
  std::erase_if(features, [](const SourceFeature& f) { return f.hasLineGeometry && f.lines.empty(); });
}

std::size_t SnapEnds(std::vector<SourceFeature>& features, double tolerance, const Box* held) {
  if (!(tolerance > 0)) return 0;
  // The ends kept, each in a grid cell of the tolerance's size, so that any
  // end closer than the tolerance lies in one of the nine cells about it.
  struct Kept {
    Point at;
    std::size_t line;
    int next;  // the next kept end of the same cell, or -1
  };
  std::vector<Kept> kept;
  std::unordered_map<PointKey, int, PointHash> cells;
  auto cellOf = [&](Point p) { return PointKey{std::floor(p.x / tolerance), std::floor(p.y / tolerance)}; };
  auto isHeld = [&](Point p) {
    return held != nullptr && (p.x == held->xMin || p.x == held->xMax || p.y == held->yMin || p.y == held->yMax);
  };
  auto keep = [&](Point end, std::size_t line) {
    auto [slot, added] = cells.try_emplace(cellOf(end), -1);
    kept.push_back(Kept{end, line, slot->second});
    slot->second = static_cast<int>(kept.size() - 1);
  };
  std::size_t lineNumber = 0;
  std::size_t moved = 0;
  auto snap = [&](Point& end) {
    if (!Finite(end) || isHeld(end)) return;
    const PointKey cell = cellOf(end);
    int nearest = -1;
    double nearestDistance = tolerance;
    for (double dx = -1; dx <= 1; ++dx) {
      for (double dy = -1; dy <= 1; ++dy) {
        auto found = cells.find(PointKey{cell.x + dx, cell.y + dy});
        if (found == cells.end()) continue;
        for (int k = found->second; k >= 0; k = kept[k].next) {
          if (kept[k].line == lineNumber) continue;
          double distance = Length(end.x - kept[k].at.x, end.y - kept[k].at.y);
          if (distance < nearestDistance || (distance == nearestDistance && nearest >= 0 && k < nearest)) {
            nearest = k;
            nearestDistance = distance;
          }
        }
      }
    }
    if (nearest >= 0) {
      if (!Same(end, kept[nearest].at)) ++moved;
      end = kept[nearest].at;
      return;
    }
    keep(end, lineNumber);
  };
  // The held ends first, so that every other end near one moves onto it.
  if (held != nullptr) {
    for (const SourceFeature& feature : features) {
      for (const auto& line : feature.lines) {
        if (!line.empty() && Finite(line.front()) && isHeld(line.front())) keep(line.front(), lineNumber);
        if (line.size() > 1 && Finite(line.back()) && isHeld(line.back())) keep(line.back(), lineNumber);
        ++lineNumber;
      }
    }
    lineNumber = 0;
  }
  for (SourceFeature& feature : features) {
    for (auto& line : feature.lines) {
      if (!line.empty()) {
        snap(line.front());
        if (line.size() > 1) snap(line.back());
      }
      ++lineNumber;
    }
  }
  return moved;
}

std::size_t SimplifyLines(std::vector<SourceFeature>& features, double tolerance) {
  std::size_t vertexCount = 0;
  for (const SourceFeature& feature : features) {
    for (const auto& line : feature.lines) vertexCount += line.size();
  }
  PointCounts uses(vertexCount);
  for (const SourceFeature& feature : features) {
    for (const auto& line : feature.lines) {
      for (const Point& p : line) {
        if (Finite(p)) uses.Add(p);
      }
    }
  }
  std::size_t removed = 0;
  std::vector<char> keep;
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  for (SourceFeature& feature : features) {
    for (auto& line : feature.lines) {
      if (line.size() < 3) continue;
      keep.assign(line.size(), 0);
      keep.front() = keep.back() = 1;
      for (std::size_t v = 1; v + 1 < line.size(); ++v) {
        if (!Finite(line[v]) || uses.Count(line[v]) > 1) keep[v] = 1;
      }
      std::size_t runStart = 0;
      for (std::size_t v = 1; v < line.size(); ++v) {
        if (!keep[v]) continue;
        if (v - runStart > 1) MarkRun(line, runStart, v, tolerance, keep, stack);
        runStart = v;
      }
      std::size_t out = 0;
      for (std::size_t v = 0; v < line.size(); ++v) {
        if (keep[v]) line[out++] = line[v];
      }
      removed += line.size() - out;
      line.resize(out);
    }
  }
  return removed;
}

std::size_t DropRepeatedMapPoints(std::vector<SourceFeature>& features, const GeoTransform& transform) {
  auto place = [&](Point p) {
    return PointKey{std::round((p.x - transform.x0) / transform.scale),
                    std::round((p.y - transform.y0) / transform.scale)};
  };
  std::size_t removed = 0;
  for (SourceFeature& feature : features) {
    for (auto& line : feature.lines) {
      if (line.empty()) continue;
      std::size_t out = 1;
      PointKey last = place(line[0]);
      for (std::size_t v = 1; v < line.size(); ++v) {
        PointKey here = place(line[v]);
        if (here == last) continue;
        line[out++] = line[v];
        last = here;
      }
      removed += line.size() - out;
      line.resize(out);
    }
  }
  return removed;
}

}  // namespace streetmap
