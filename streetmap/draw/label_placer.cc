#include "streetmap/draw/label_placer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>

#include "streetmap/draw/label_path.h"
#include "streetmap/draw/map_style.h"

namespace streetmap {
namespace {

// Room left around a straight name inside its box, in pixels.
constexpr double kPadding = 2.0;
// A letter may lean past the vertical by this much before it counts as
// upside down (a vertical street that wavers keeps its name).
constexpr double kUprightSlack = 10 * M_PI / 180;
// The places tried for each label along its share of the path: at most
// this many, at least this far apart (pixels).
constexpr int kCandidatesPerLabel = 64;
constexpr double kCandidateStep = 2.0;
// Of those, at most this many are tried against the labels already placed,
// straightest first; and a path carries its name at most this many times,
// so that a map of long crowded streets stays quick to label.
constexpr int kTriesPerLabel = 24;
constexpr int kMaxRepeats = 64;
// The grid's cells, pixels.
constexpr double kGridCell = 48.0;

// Reading from left to right; a vertical line reads upwards.
double Upright(double angle) {
  angle = WrapAngle(angle);
  if (angle >= M_PI / 2) angle -= M_PI;
  if (angle < -M_PI / 2) angle += M_PI;
  return std::clamp(angle, -M_PI / 2, M_PI / 2);
}

// Where the letters of a label centred `centre` pixels along the path
// begin and end: reversed, they run from the path's far end back, so that
// the label reads from left to right.
struct Along {
  double start = 0, end = 0;
  bool reversed = false;
  Point a, b;  // the label's first and last point
  double At(double t) const { return reversed ? end - t : start + t; }
};

Along AlongAt(const LabelPath& path, double width, double centre) {
  Along along;
  along.start = centre - width / 2;
  along.end = centre + width / 2;
  along.a = path.At(along.start);
  along.b = path.At(along.end);
  const double dx = along.b.x - along.a.x, dy = along.b.y - along.a.y;
  along.reversed = dx < -1e-9 || (std::fabs(dx) <= 1e-9 && dy > 0);
  if (along.reversed) std::swap(along.a, along.b);
  return along;
}

// The sum of the bends between the letters of the label centred there, or
// a negative value when two letters bend too much or one would stand
// upside down.
double Turning(const LabelPath& path, const ShapedText& shaped, double width, double centre) {
  const Along along = AlongAt(path, width, centre);
  double offset = kPadding, previous = 0, turning = 0;
  std::size_t piece = path.PieceAt(std::clamp(along.At(offset), 0.0, path.Length()));
  Point p0 = path.Walk(along.At(offset), piece);
  for (std::size_t k = 0; k < shaped.letters.size(); ++k) {
    const double advance = shaped.advances[k];
    offset += advance;
    const Point p1 = path.Walk(along.At(offset), piece);
    const double angle = advance > 0 ? std::atan2(p1.y - p0.y, p1.x - p0.x) : previous;
    p0 = p1;
    if (std::fabs(angle) > M_PI / 2 + kUprightSlack) return -1;
    if (k > 0) {
      const double bend = std::fabs(WrapAngle(angle - previous));
      if (bend > kMaxLetterBend) return -1;
      turning += bend;
    }
    previous = angle;
  }
  return turning;
}

// No more than Turning of the label centred there, in its tenths of a
// milliradian, and cheaper: each bend between two letters is at least its
// sine, the cross product of the two letters' chords over their lengths.
// `offsets` holds where the letters begin and the last ends, as Turning
// adds them up.
int64_t LeastTurning(const LabelPath& path, const std::vector<double>& offsets, double width, double centre) {
  const Along along = AlongAt(path, width, centre);
  std::size_t piece = path.PieceAt(std::clamp(along.At(offsets[0]), 0.0, path.Length()));
  double least = 0;
  Point p0 = path.Walk(along.At(offsets[0]), piece);
  Point previous{0, 0};
  for (std::size_t k = 1; k < offsets.size(); ++k) {
    const Point p1 = path.Walk(along.At(offsets[k]), piece);
    const Point chord{p1.x - p0.x, p1.y - p0.y};
    const double lengths = (chord.x * chord.x + chord.y * chord.y) * (previous.x * previous.x + previous.y * previous.y);
    if (lengths > 0) least += std::fabs(previous.x * chord.y - previous.y * chord.x) / std::sqrt(lengths);
    previous = chord;
    p0 = p1;
  }
  // Less a little for the rounding of the sums.
  least = std::floor((least - 1e-9) * 1e4);
  return least > 0 ? static_cast<int64_t>(least) : 0;
}

// The label centred `centre` pixels along the path, its letters and the
// boxes it covers; a straight one when no letter turns against the last.
LabelPlacement SetAlong(const LabelPath& path, const ShapedText& shaped, double width, double centre) {
  const Along along = AlongAt(path, width, centre);
  LabelPlacement label;
  label.nameId = path.nameId;
  label.classNumber = path.classNumber;
  bool straight = true;
  double offset = kPadding, previous = 0;
  const double down = shaped.baseline - shaped.height / 2;  // from the path to the baseline
  std::size_t piece = path.PieceAt(std::clamp(along.At(offset), 0.0, path.Length()));
  Point p0 = path.Walk(along.At(offset), piece);
  label.glyphs.reserve(shaped.letters.size());
  label.boxes.reserve(shaped.letters.size());
  for (std::size_t k = 0; k < shaped.letters.size(); ++k) {
    const double advance = shaped.advances[k];
    offset += advance;
    const Point p1 = path.Walk(along.At(offset), piece);
    const double angle = advance > 0 ? std::atan2(p1.y - p0.y, p1.x - p0.x) : previous;
    straight = straight && (k == 0 || std::fabs(WrapAngle(angle - previous)) < 1e-9);
    previous = angle;
    const double c = std::cos(angle), s = std::sin(angle);
    label.glyphs.push_back(PlacedGlyph{shaped.letters[k], Point{p0.x - down * s, p0.y + down * c}, angle});
    label.boxes.push_back(TextBox{Point{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, angle, advance, shaped.height});
    p0 = p1;
  }
  label.centre = path.At(centre, &label.segment);
  label.angle = Upright(std::atan2(along.b.y - along.a.y, along.b.x - along.a.x));
  label.width = width;
  label.height = shaped.height;
  label.stretchLength = path.Length();
  if (straight) {
    label.glyphs.clear();
    label.boxes.assign(1, label.Outline());
  }
  return label;
}

// The box of the label centred there when it lies on one piece of the path.
TextBox StraightBox(const LabelPath& path, const ShapedText& shaped, double width, double centre) {
  const Along along = AlongAt(path, width, centre);
  const double angle = std::atan2(along.b.y - along.a.y, along.b.x - along.a.x);
  return TextBox{path.At(centre), angle, width, shaped.height};
}

// True when the label centred there, bending, would overlap no box of the
// grid; worked out letter by letter.
bool IsFree(const LabelPath& path, const ShapedText& shaped, double width, double centre, const BoxGrid& grid) {
  const Along along = AlongAt(path, width, centre);
  double offset = kPadding;
  std::size_t piece = path.PieceAt(std::clamp(along.At(offset), 0.0, path.Length()));
  Point p0 = path.Walk(along.At(offset), piece);
  for (std::size_t k = 0; k < shaped.letters.size(); ++k) {
    const double advance = shaped.advances[k];
    offset += advance;
    const Point p1 = path.Walk(along.At(offset), piece);
    const double angle = std::atan2(p1.y - p0.y, p1.x - p0.x);
    if (grid.OverlapsAny(TextBox{Point{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, angle, advance, shaped.height}))
      return false;
    p0 = p1;
  }
  return true;
}

// A place tried for a label along its path.
struct Candidate {
  double centre = 0;
  int64_t turning = 0;  // the sum of the bends between its letters, tenths of a milliradian
  double offCentre = 0;
  bool exact = true;    // false: `turning` is only a least value
};

// Straightest first, then nearest the middle.
bool Before(const Candidate& x, const Candidate& y) {
  if (x.turning != y.turning) return x.turning < y.turning;
  if (x.offCentre != y.offCentre) return x.offCentre < y.offCentre;
  return x.centre < y.centre;
}

enum class ShareOutcome { placed, taken, tooBent };

enum class ShiftFit { apart, overlaps, unsure };

// A box of the grid against a box shifted along: on each of the four axes
// of the two, the shifts (projected on it) at which the two overlap there,
// as BoxGrid::Overlap decides it.
struct Blocker {
  std::array<Point, 4> axes;
  std::array<double, 4> least, most;  // overlap strictly between

  // Whether the box shifted by `shift` overlaps this one, beyond `margin`
  // either way, or too near the edge to tell.
  ShiftFit Fit(Point shift, double margin) const {
    bool inside = true;
    for (int a = 0; a < 4; ++a) {
      const double t = shift.x * axes[a].x + shift.y * axes[a].y;
      if (t <= least[a] - margin || t >= most[a] + margin) return ShiftFit::apart;
      inside = inside && t > least[a] + margin && t < most[a] - margin;
    }
    return inside ? ShiftFit::overlaps : ShiftFit::unsure;
  }
};

Blocker BlockerOf(const BoxGrid::Prepared& moving, const BoxGrid::Prepared& fixed) {
  constexpr double kTouch = 1e-9;  // as BoxGrid::Overlap: touching is apart
  Blocker blocker;
  blocker.axes = {moving.axes[0], moving.axes[1], fixed.axes[0], fixed.axes[1]};
  for (int a = 0; a < 4; ++a) {
    const Point axis = blocker.axes[a];
    auto range = [&](const std::array<Point, 4>& corners) {
      double least = 1e300, most = -1e300;
      for (const Point& p : corners) {
        const double d = p.x * axis.x + p.y * axis.y;
        least = std::min(least, d);
        most = std::max(most, d);
      }
      return std::pair<double, double>{least, most};
    };
    const auto [movingLeast, movingMost] = range(moving.corners);
    const auto [fixedLeast, fixedMost] = range(fixed.corners);
    // Overlapping on the axis: movingMost + t > fixedLeast + kTouch and
    // fixedMost > movingLeast + t + kTouch.
    blocker.least[a] = fixedLeast + kTouch - movingMost;
    blocker.most[a] = fixedMost - kTouch - movingLeast;
  }
  return blocker;
}

// What the placing of one share needs for a while, kept from share to share.
struct ShareScratch {
  std::vector<Candidate> candidates;
  std::vector<double> order;  // centres in the order tried
  std::vector<int> near;      // boxes of the grid near the places tried
  std::vector<Blocker> blockers;
  std::vector<double> offsets;  // see LeastTurning
  double placedAt = 0;          // the centre along the path of the label placed last
};

// True when `query` overlaps a box of `ids`; the one it overlaps moves to
// the front, the first to be compared with the next place tried.
bool OverlapsAnyOf(const BoxGrid& grid, const BoxGrid::Prepared& query, std::vector<int>& ids) {
  for (std::size_t n = 0; n < ids.size(); ++n) {
    if (BoxGrid::Overlap(query, grid.At(ids[n]))) {
      std::swap(ids[0], ids[n]);
      return true;
    }
  }
  return false;
}

// Into `order`, the first places of a share on one piece (the middle, then
// from `lo` to `hi` in `steps` steps) in the order they are tried. Every
// place there is as straight, so nearest the middle first, the lower first
// of two as near; the places on either side of the middle come in that
// order already, and merging the two sides sorts them.
void OrderOnPiece(double lo, double hi, double middle, int steps, std::vector<double>& order) {
  auto stepAt = [&](int i) { return steps == 0 ? middle : lo + (hi - lo) * i / steps; };
  int right = 0;
  while (right <= steps && stepAt(right) < middle) ++right;
  int left = right - 1;
  bool middleTried = false;  // the middle comes first on its side: no step below it lies there
  order.clear();
  const std::size_t tries = std::min<std::size_t>(static_cast<std::size_t>(steps) + 2, kTriesPerLabel);
  while (order.size() < tries) {
    const bool rightLeft = !middleTried || right <= steps;
    const double r = !middleTried ? middle : right <= steps ? stepAt(right) : 0;
    if (left >= 0 && (!rightLeft || std::fabs(stepAt(left) - middle) <= std::fabs(r - middle))) {
      order.push_back(stepAt(left--));
    } else {
      order.push_back(r);
      if (middleTried) ++right;
      middleTried = true;
    }
  }
}

// The label placed at `centre` along its path: its boxes in the grid.
ShareOutcome Take(LabelPlacement label, double centre, BoxGrid& grid, LabelPlacement& placed, ShareScratch& scratch) {
  for (const TextBox& box : label.boxes) grid.Add(box);
  placed = std::move(label);
  scratch.placedAt = centre;
  return ShareOutcome::placed;
}

// PlaceInShare for a share on one piece of the path: the places in
// OrderOnPiece's order, the boxes they may overlap gathered from the grid
// once for all of them.
ShareOutcome PlaceOnPiece(const LabelPath& path, const ShapedText& shaped, double width, double lo, double hi,
                          double middle, int steps, BoxGrid& grid, LabelPlacement& placed, ShareScratch& scratch) {
  std::vector<double>& order = scratch.order;
  OrderOnPiece(lo, hi, middle, steps, order);

  // Along one piece the boxes of the places differ by a shift along it (and
  // rounding): one box from the first to the last, with a margin, holds
  // them all, and a box of the grid blocks the shifts in a range on each axis.
  const auto [lowest, highest] = std::minmax_element(order.begin(), order.end());
  const TextBox lowBox = StraightBox(path, shaped, width, *lowest);
  const BoxGrid::Prepared low = BoxGrid::Prepare(lowBox);
  const Point origin = lowBox.centre, end = path.At(*highest);
  const double margin = 1e-6 * (1 + std::max({std::fabs(origin.x), std::fabs(origin.y), std::fabs(end.x),
                                              std::fabs(end.y), width, shaped.height}));
  if (!std::isfinite(margin)) {
    for (double centre : order) {
      if (grid.OverlapsAny(StraightBox(path, shaped, width, centre))) continue;
      return Take(SetAlong(path, shaped, width, centre), centre, grid, placed, scratch);
    }
    return ShareOutcome::taken;
  }
  const double room = 2 * (1 + margin);
  const BoxGrid::Prepared sweep = BoxGrid::Prepare(
      TextBox{Point{(origin.x + end.x) / 2, (origin.y + end.y) / 2}, lowBox.angle,
              width + std::hypot(end.x - origin.x, end.y - origin.y) + room, shaped.height + room});
  std::vector<int>& near = scratch.near;
  grid.Near(sweep, near);
  std::erase_if(near, [&](int id) { return !BoxGrid::Overlap(sweep, grid.At(id)); });
  std::vector<Blocker>& blockers = scratch.blockers;
  blockers.clear();
  for (int id : near) blockers.push_back(BlockerOf(low, grid.At(id)));

  for (double centre : order) {
    const Point at = path.At(centre);
    const Point shift{at.x - origin.x, at.y - origin.y};
    // Certain: blocked when one box overlaps by more than the margin, free
    // when each lies apart by more than it; else worked out exactly.
    bool blocked = false, certain = true;
    for (std::size_t n = 0; n < blockers.size() && !blocked; ++n) {
      const ShiftFit fit = blockers[n].Fit(shift, margin);
      if (fit == ShiftFit::overlaps) {
        blocked = true;
        std::swap(blockers[0], blockers[n]);
      }
      certain = certain && fit != ShiftFit::unsure;
    }
    if (blocked) continue;
    if (!certain && OverlapsAnyOf(grid, BoxGrid::Prepare(StraightBox(path, shaped, width, centre)), scratch.near))
      continue;
    return Take(SetAlong(path, shaped, width, centre), centre, grid, placed, scratch);
  }
  return ShareOutcome::taken;
}

// The label in a share of the path, its centre from `lo` to `hi` along it:
// at the straightest place free, nearest `middle` among the equally
// straight; added to the grid when placed.
ShareOutcome PlaceInShare(const LabelPath& path, const ShapedText& shaped, double width, double lo, double hi,
                          double middle, BoxGrid& grid, LabelPlacement& placed, ShareScratch& scratch) {
  const int steps = std::clamp(static_cast<int>((hi - lo) / kCandidateStep), 0, kCandidatesPerLabel - 1);
  // A share that lies on one piece of the path is straight everywhere.
  int first = 0, last = 0;
  path.At(lo - width / 2, &first);
  path.At(hi + width / 2, &last);
  if (first == last) return PlaceOnPiece(path, shaped, width, lo, hi, middle, steps, grid, placed, scratch);
  // Each place with the least turning it can have; the places are taken
  // in order from a heap, a least value worked out exactly when it comes
  // first, so that most places are never worked out.
  std::vector<double>& offsets = scratch.offsets;
  offsets.assign(1, kPadding);
  bool bounded = shaped.advances.size() >= 2;
  for (double advance : shaped.advances) {
    bounded = bounded && advance > 0;
    offsets.push_back(offsets.back() + advance);
  }
  std::vector<Candidate>& heap = scratch.candidates;
  heap.clear();
  for (int i = -1; i <= steps; ++i) {
    // The middle of the share first, then evenly from end to end.
    const double centre = i < 0 || steps == 0 ? middle : lo + (hi - lo) * i / steps;
    heap.push_back(Candidate{centre, bounded ? LeastTurning(path, offsets, width, centre) : 0,
                             std::fabs(centre - middle), false});
  }
  auto after = [](const Candidate& x, const Candidate& y) { return Before(y, x); };
  std::make_heap(heap.begin(), heap.end(), after);
  int tried = 0;
  while (!heap.empty() && tried < kTriesPerLabel) {
    std::pop_heap(heap.begin(), heap.end(), after);
    Candidate& c = heap.back();
    if (!c.exact) {
      const double turning = Turning(path, shaped, width, c.centre);
      if (turning < 0) {
        heap.pop_back();
        continue;
      }
      c.turning = std::llround(turning * 1e4);
      c.exact = true;
      std::push_heap(heap.begin(), heap.end(), after);
      continue;
    }
    const double centre = c.centre;
    heap.pop_back();
    ++tried;
    if (!IsFree(path, shaped, width, centre, grid)) continue;
    LabelPlacement label = SetAlong(path, shaped, width, centre);
    // A label that came out straight covers its one box, which may reach
    // past its letters' boxes by the room at either end.
    if (label.glyphs.empty() && grid.OverlapsAny(label.boxes[0])) continue;
    return Take(std::move(label), centre, grid, placed, scratch);
  }
  return tried == 0 ? ShareOutcome::tooBent : ShareOutcome::taken;
}

// The grid over the picture, or over the segments when the picture is not
// given, holding the rectangles to keep clear.
BoxGrid GridFor(const std::vector<LabelSegment>& segments, const LabelRules& rules) {
  Box area = rules.picture;
  if (area.empty) {
    for (const LabelSegment& s : segments) {
      area.Add(Point{s.px1, s.py1});
      area.Add(Point{s.px2, s.py2});
    }
  }
  BoxGrid grid(area, kGridCell);
  for (const Box& clear : rules.keepClear) {
    if (!clear.empty) grid.Add(TextBox{clear.Centre(), 0, clear.Width(), clear.Height()});
  }
  return grid;
}

}  // namespace

double ShapedText::Width() const { return std::accumulate(advances.begin(), advances.end(), 0.0); }

bool BoxesOverlap(const LabelPlacement& a, const LabelPlacement& b) { return BoxesOverlap(a.Outline(), b.Outline()); }

bool LabelsOverlap(const LabelPlacement& a, const LabelPlacement& b) {
  const std::vector<TextBox> outlineA{a.Outline()}, outlineB{b.Outline()};
  for (const TextBox& x : a.boxes.empty() ? outlineA : a.boxes) {
    for (const TextBox& y : b.boxes.empty() ? outlineB : b.boxes) {
      if (BoxesOverlap(x, y)) return true;
    }
  }
  return false;
}

std::vector<LabelPlacement> PlaceLabels(const std::vector<LabelSegment>& segments,
                                        const std::vector<std::string>& texts,
                                        const std::function<double(int classNumber)>& sizeOfClass,
                                        const ShapeText& shape, const LabelRules& rules, const MeasureText& atLeast) {
  std::vector<LabelPath> paths = BuildLabelPaths(segments);
  std::stable_sort(paths.begin(), paths.end(), [](const LabelPath& a, const LabelPath& b) {
    if (ClassRank(a.classNumber) != ClassRank(b.classNumber)) return ClassRank(a.classNumber) < ClassRank(b.classNumber);
    if (a.Length() != b.Length()) return a.Length() > b.Length();
    return a.pieces.front() < b.pieces.front();
  });

  BoxGrid grid = GridFor(segments, rules);

  std::map<std::pair<int, double>, ShapedText> shapedOf;
  ShareScratch scratch;
  std::vector<LabelPlacement> out;
  out.reserve(paths.size());
  const double spacing = rules.spacing > 0 ? rules.spacing : kDefaultLabelSpacing;
  for (const LabelPath& path : paths) {
    if (path.nameId < 0 || static_cast<std::size_t>(path.nameId) >= texts.size()) continue;  // no text to set
    const double length = path.Length();
    LabelPlacement left;  // the entry of a path that carries no label
    left.nameId = path.nameId;
    left.classNumber = path.classNumber;
    left.size = sizeOfClass(path.classNumber);
    left.stretchLength = length;
    left.centre = path.At(length / 2, &left.segment);
    left.segment = segments[left.segment].segment;
    const Point a = path.points.front(), b = path.points.back();
    left.angle = Upright(std::atan2(b.y - a.y, b.x - a.x));
    const std::string& text = texts[path.nameId];
    if (atLeast) {
      const TextExtent least = atLeast(text, left.size);
      left.width = least.width + 2 * kPadding;
      left.height = least.height;
      if (left.width > length) {
        left.outcome = LabelOutcome::noRoom;
        out.push_back(left);
        continue;
      }
    }
    auto [found, added] = shapedOf.try_emplace({path.nameId, left.size});
    if (added) found->second = shape(text, left.size);
    const ShapedText& shaped = found->second;
    const double width = shaped.Width() + 2 * kPadding;
    left.width = width;
    left.height = shaped.height;
    if (width > length || shaped.letters.size() != shaped.advances.size()) {
      left.outcome = LabelOutcome::noRoom;
      out.push_back(left);
      continue;
    }

    // The path in shares of about `spacing`, a label in each, centred where
    // its share is straightest.
    // Two of its labels stand at least half a spacing apart, end to start
    // (the straightest places of two shares are often where they meet),
    // around a ring's opening too.
    const int shares = std::clamp(static_cast<int>(length / std::max(spacing, width)), 1, kMaxRepeats);
    const double share = length / shares;
    const double apart = width + spacing / 2;
    const bool ring = path.points.front().x == path.points.back().x && path.points.front().y == path.points.back().y;
    bool anyFits = false;
    int placed = 0;
    double firstAt = 0, lastAt = 0;
    for (int k = 0; k < shares; ++k) {
      double lo = std::max(k * share, width / 2), hi = std::min((k + 1) * share, length - width / 2);
      if (placed > 0) lo = std::max(lo, lastAt + apart);
      if (placed > 0 && ring) hi = std::min(hi, firstAt + length - apart);
      if (hi < lo) continue;
      const double middle = std::clamp((k + 0.5) * share, lo, hi);
      LabelPlacement label;
      const ShareOutcome outcome = PlaceInShare(path, shaped, width, lo, hi, middle, grid, label, scratch);
      if (outcome == ShareOutcome::tooBent) continue;
      anyFits = true;
      if (outcome == ShareOutcome::taken) continue;
      label.segment = segments[label.segment].segment;
      label.size = left.size;
      out.push_back(std::move(label));
      if (placed == 0) firstAt = scratch.placedAt;
      lastAt = scratch.placedAt;
      ++placed;
    }
    if (placed == 0) {
      left.outcome = anyFits ? LabelOutcome::overlaps : LabelOutcome::tooBent;
      out.push_back(left);
    }
  }
  return out;
}

}  // namespace streetmap
