/*
 * Turns one map's segments into runs, then links the runs of different tiles into whole roads.
 * MergeRuns compares neighbouring segments exactly, while JoinAcrossTiles has to allow for each
 * tile's rounding and so measures in world units by the tiles' scales. For the join, Successors
 * gives each run at most one follower, and the chain step walks those links, appending lines,
 * segment lists and tile names. CutList stands apart and shortens the comma lists that the join
 * produces.
 */
#include "streetmap/tiles/road_join.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace streetmap {

namespace {

bool SameStreet(const FeatureRecord& a, const FeatureRecord& b) {
  return a.nameIndex == b.nameIndex && a.name == b.name && a.classNumber == b.classNumber &&
         a.classLetter == b.classLetter && a.hasAddress == b.hasAddress && a.firstAddress == b.firstAddress &&
         a.firstSuffix == b.firstSuffix && a.secondAddress == b.secondAddress &&
         a.secondSuffix == b.secondSuffix && a.zipCode == b.zipCode;
}

// Across tiles the name entries differ: the name and class tell a road.
bool SameRoad(const FeatureRecord& a, const FeatureRecord& b) {
  return a.name == b.name && a.classNumber == b.classNumber && a.classLetter == b.classLetter;
}

std::string Range(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// The points of a record's line, a segment's two included.
std::vector<Point> LineOf(const FeatureRecord& record) {
  if (!record.line.empty()) return record.line;
  return {record.from, record.to};
}

// Cells of a grid for finding the starts near a point.
struct CellKey {
  int64_t x;
  int64_t y;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& key) const {
    return std::hash<int64_t>()(key.x * 73856093 ^ key.y * 19349663);
  }
};

// The first test bounds the point on both axes, because a side taken alone is an endless line:
// with a box from 0 to 10 on both axes and `near` 1, the point (10, 50) is close to x = 10 but
// fails inY.
bool OnEdge(Point p, const Box& box, double near) {
  const bool inX = p.x >= box.xMin - near && p.x <= box.xMax + near;
  const bool inY = p.y >= box.yMin - near && p.y <= box.yMax + near;
  return inX && inY &&
         (std::fabs(p.x - box.xMin) <= near || std::fabs(p.x - box.xMax) <= near ||
          std::fabs(p.y - box.yMin) <= near || std::fabs(p.y - box.yMax) <= near);
}

}  // namespace

std::vector<FeatureRecord> MergeRuns(std::span<const FeatureRecord> segments) {
  std::vector<FeatureRecord> runs;
  std::size_t i = 0;
  while (i < segments.size()) {
    std::size_t j = i + 1;
    // The fields are compared with the run's first segment, the position with the segment just
    // before. Coordinates must be equal, and direction counts: a segment that touches the run with
    // its `to` point starts a new run.
    while (j < segments.size() && SameStreet(segments[j], segments[i]) && segments[j].from.x == segments[j - 1].to.x &&
           segments[j].from.y == segments[j - 1].to.y) {
      ++j;
    }
    FeatureRecord run = segments[i];
    run.line.clear();
    run.line.reserve(j - i + 1);
    run.line.push_back(segments[i].from);
    // Only second points are added, since each segment starts where the last one ended: three
    // segments give four points.
    for (std::size_t k = i; k < j; ++k) run.line.push_back(segments[k].to);
    run.to = segments[j - 1].to;
    run.segments = Range(segments[i].segment, segments[j - 1].segment);
    runs.push_back(std::move(run));
    i = j;
  }
  return runs;
}

namespace {

// For each run, the run of another tile that continues it (same name and
// class, starting within a map unit of the coarser tile where it ends on
// its tile's edge), or -1; a run continues at most one.
std::vector<int> Successors(const std::vector<FeatureRecord>& runs, std::span<const TileEntry> tiles,
                            double coarsest) {
  // A run whose tile is not found here keeps -1 in tileOfRun and is neither continued nor used as
  // a continuation.
  std::unordered_map<std::string, int> tileOf;
  for (std::size_t t = 0; t < tiles.size(); ++t) tileOf.emplace(tiles[t].file, static_cast<int>(t));
  // A cell is as wide as the largest tolerance, so a start within reach of an end lies in the same
  // cell or one next to it. With `coarsest` 10, an end at x = 19.5 is in cell 1 and a start at 21
  // in cell 2. The division needs `coarsest` above zero, which JoinAcrossTiles makes sure of.
  auto cell = [&](Point p) {
    return CellKey{static_cast<int64_t>(std::floor(p.x / coarsest)), static_cast<int64_t>(std::floor(p.y / coarsest))};
  };
  // The starts of runs on a tile edge, by cell.
  std::unordered_map<CellKey, std::vector<int>, CellHash> starts;
  std::vector<int> tileOfRun(runs.size(), -1);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto found = tileOf.find(runs[r].tile);
    if (found == tileOf.end()) continue;
    tileOfRun[r] = found->second;
    const TileEntry& tile = tiles[tileOfRun[r]];
    if (OnEdge(runs[r].from, tile.extent, std::fabs(tile.transform.scale))) {
      starts[cell(runs[r].from)].push_back(static_cast<int>(r));
    }
  }
  std::vector<int> next(runs.size(), -1);
  std::vector<bool> continues(runs.size(), false);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (tileOfRun[r] < 0) continue;
    const TileEntry& tile = tiles[tileOfRun[r]];
    const Point end = runs[r].to;
    if (!OnEdge(end, tile.extent, std::fabs(tile.transform.scale))) continue;
    const CellKey home = cell(end);
    // The search stops at the first start that fits, not the nearest one.
    for (int64_t dx = -1; dx <= 1 && next[r] < 0; ++dx) {
      for (int64_t dy = -1; dy <= 1 && next[r] < 0; ++dy) {
        const auto found = starts.find(CellKey{home.x + dx, home.y + dy});
        if (found == starts.end()) continue;
        for (int s : found->second) {
          // A start already claimed is passed over, so no run gets two predecessors. Runs of the
          // same tile are left apart, which also keeps a closed run from following itself.
          if (continues[s] || tileOfRun[s] == tileOfRun[r] || !SameRoad(runs[s], runs[r])) continue;
          // Each tile rounds the cut point to its own grid, so the coarser one sets the tolerance:
          // scales of 1 and 4 allow 4 on either axis.
          const double near = std::max(std::fabs(tile.transform.scale), std::fabs(tiles[tileOfRun[s]].transform.scale));
          if (std::fabs(runs[s].from.x - end.x) <= near && std::fabs(runs[s].from.y - end.y) <= near) {
            next[r] = s;
            continues[s] = true;
            break;
          }
        }
      }
    }
  }
  return next;
}

}  // namespace

std::vector<FeatureRecord> JoinAcrossTiles(std::vector<FeatureRecord> runs, std::span<const TileEntry> tiles) {
  double coarsest = 0;
  for (const TileEntry& tile : tiles) coarsest = std::max(coarsest, std::fabs(tile.transform.scale));
  // Without a tile of nonzero scale there is no tolerance to measure by, and the runs go back as
  // they came.
  if (runs.empty() || !(coarsest > 0)) return runs;
  const std::vector<int> next = Successors(runs, tiles, coarsest);
  std::vector<bool> continues(runs.size(), false);  // another run ends where it starts
  for (int s : next) {
    if (s >= 0) continues[s] = true;
  }
  std::vector<FeatureRecord> joined;
  std::vector<bool> used(runs.size(), false);
  auto chain = [&](std::size_t first) {
    // The record is moved out, so runs[first] must not be read again; `used` sees to that when a
    // ring of links leads back to it.
    FeatureRecord road = std::move(runs[first]);
    road.line = LineOf(road);
    used[first] = true;
    for (int r = next[first]; r >= 0 && !used[r]; r = next[r]) {
      used[r] = true;
      const std::vector<Point> more = LineOf(runs[r]);
      // The piece's first point is the cut point, already in the line as the end of the piece
      // before. Where the two were rounded differently, the earlier tile's point stays.
      road.line.insert(road.line.end(), more.begin() + 1, more.end());
      road.to = runs[r].to;
      road.segments += "," + runs[r].segments;
      // The added commas make the search match whole names, so that "1.str" is not found inside
      // "q01.str". A road that returns to a tile names it once, though its segments are listed
      // each time.
      if ((',' + road.tile + ',').find(',' + runs[r].tile + ',') == std::string::npos) road.tile += "," + runs[r].tile;
    }
    joined.push_back(std::move(road));
  };
  // Runs that nothing leads to go first; starting in the middle of a chain would split the road in
  // two.
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (!continues[r]) chain(r);
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (!used[r]) chain(r);  // a ring cut by the split
  }
  return joined;
}

bool CutList(std::string& list, std::size_t width) {
  if (list.size() <= width) return false;
  constexpr std::string_view kMark = ",...";
  // The comma may stand no later than `width` less the mark's length. For "12-15,20,31" and width
  // 10 the search starts at position 6, finds the comma at 5 and gives "12-15,...".
  const std::size_t comma = width >= kMark.size() ? list.rfind(',', width - kMark.size()) : std::string::npos;
  if (comma != std::string::npos) {
    list.resize(comma);
    list += kMark;
  } else {
    // Not one entry fits: as much of the first as does, and the mark's dots.
    list.resize(width >= 3 ? width - 3 : 0);
    // Below width 3 the dots are cut too: width 2 gives "..".
    list.append(std::string_view("...").substr(0, width - list.size()));
  }
  return true;
}

}  // namespace streetmap
