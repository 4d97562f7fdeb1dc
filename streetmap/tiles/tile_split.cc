#include "streetmap/tiles/tile_split.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>


namespace streetmap {

namespace {

// One line's part in a node of the quadtree.
struct Piece {
  int feature;
  std::vector<Point> line;
};

struct Node {
  std::string place;
  Box box;
  int depth = 0;
  std::vector<Piece> pieces;
  std::unique_ptr<Node> children[4];
  int tile = -1;  // the leaf's tile in the outcome; -1: none (empty, or cut)
  GeoTransform transform;
};

Box Quarter(const Box& box, int quadrant) {
  const Point c = box.Centre();
  Box quarter;
  quarter.empty = false;
  quarter.xMin = quadrant % 2 == 0 ? box.xMin : c.x;
  quarter.xMax = quadrant % 2 == 0 ? c.x : box.xMax;
  quarter.yMin = quadrant < 2 ? box.yMin : c.y;
  quarter.yMax = quadrant < 2 ? c.y : box.yMax;
  return quarter;
}

// The coordinate of a point on one axis: x for 0, y for 1.
double Along(Point p, int axis) { return axis == 0 ? p.x : p.y; }

// Cuts a line at the axis's value `cut` into the parts below it (`low`) and
// above it (`high`): a segment that crosses is cut at a point on the cut,
// which ends the one part and starts the next; a segment on the cut itself
// goes above, so that every segment lands on exactly one side.
void SplitAt(std::vector<Point>&& line, int axis, double cut, std::vector<std::vector<Point>>& low,
             std::vector<std::vector<Point>>& high) {
  auto side = [&](Point p) { return Along(p, axis) < cut ? -1 : Along(p, axis) > cut ? 1 : 0; };
  bool allLow = true, allHigh = true;
  for (Point p : line) {
    allLow = allLow && side(p) < 0;
    allHigh = allHigh && side(p) >= 0;
  }
  if (allLow || allHigh) {
    (allLow ? low : high).push_back(std::move(line));
    return;
  }
  std::vector<Point> part;
  int partSide = 0;  // -1 low, 1 high, 0 none yet
  auto add = [&](Point a, Point b, int to) {
    if (partSide != to) {
      if (part.size() >= 2) (partSide < 0 ? low : high).push_back(std::move(part));
      part.clear();
      part.push_back(a);
      partSide = to;
    }
    part.push_back(b);
  };
  for (std::size_t i = 1; i < line.size(); ++i) {
    const Point a = line[i - 1], b = line[i];
    const int sa = side(a), sb = side(b);
    if (sa * sb < 0) {
      // Crossing: the point on the cut, exactly.
      const double t = (cut - Along(a, axis)) / (Along(b, axis) - Along(a, axis));
      Point m = axis == 0 ? Point{cut, a.y + t * (b.y - a.y)} : Point{a.x + t * (b.x - a.x), cut};
      add(a, m, sa);
      add(m, b, sb);
    } else {
      add(a, b, sa < 0 || sb < 0 ? -1 : 1);
    }
  }
  if (part.size() >= 2) (partSide < 0 ? low : high).push_back(std::move(part));
}

std::string Whole(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string PlaceText(const Node& node) {
  return "tile " + node.place + " (x " + Whole(node.box.xMin) + ".." + Whole(node.box.xMax) + ", y " +
         Whole(node.box.yMin) + ".." + Whole(node.box.yMax) + ")";
}

class Splitter {
 public:
  Splitter(std::span<const SourceFeature> features, const TileLimits& limits)
      : features_(features), limits_(limits), nameStamp_(0) {
    // Each feature's name as one number: its text, with the name_index
    // where the layer has one (export's layers keep one entry per index).
    std::unordered_map<std::string, int> ids;
    nameOf_.reserve(features.size());
    for (const SourceFeature& feature : features) {
      const FieldValue& name = feature.values[static_cast<int>(FeatureRole::name)];
      const FieldValue& index = feature.values[static_cast<int>(FeatureRole::nameIndex)];
      std::string key = name.kind == FieldValue::Kind::text      ? name.text
                        : name.kind == FieldValue::Kind::integer ? std::to_string(name.integer)
                        : name.kind == FieldValue::Kind::real    ? std::to_string(name.real)
                                                                 : std::string();
      if (index.kind != FieldValue::Kind::null) key += '\x1f' + std::to_string(index.integer);
      nameOf_.push_back(ids.emplace(std::move(key), static_cast<int>(ids.size())).first->second);
    }
    seen_.assign(ids.size(), 0);
  }

  bool Run(Node& root, SplitOutcome& outcome) {
    for (std::size_t f = 0; f < features_.size(); ++f) {
      if (!features_[f].hasLineGeometry) continue;
      for (const std::vector<Point>& line : features_[f].lines) {
        if (line.size() >= 2) root.pieces.push_back({static_cast<int>(f), line});
      }
    }
    return Split(root, outcome);
  }

 private:
  // Segments and names of the node's pieces.
  void Count(const Node& node, int& segments, int& names) {
    segments = 0;
    names = 0;
    ++nameStamp_;
    for (const Piece& piece : node.pieces) {
      segments += static_cast<int>(piece.line.size()) - 1;
      int& seen = seen_[nameOf_[piece.feature]];
      if (seen != nameStamp_) {
        seen = nameStamp_;
        ++names;
      }
    }
  }

  bool Split(Node& node, SplitOutcome& outcome) {
    int segments = 0;
    int names = 0;
    Count(node, segments, names);
    if (segments <= limits_.segments && names <= limits_.names) {
      if (segments > 0) MakeTile(node, segments, names, outcome);
      return true;
    }
    if (node.depth == kTileDepthLimit) {
      outcome.refusal = PlaceText(node) + " holds " + std::to_string(segments) + " segments and " +
                        std::to_string(names) + " names after " + std::to_string(kTileDepthLimit) +
                        " cuts, more than a street file holds (" + std::to_string(limits_.segments) +
                        " segments, " + std::to_string(limits_.names) + " names)";
      return false;
    }
    for (int q = 0; q < 4; ++q) {
      node.children[q] = std::make_unique<Node>();
      Node& child = *node.children[q];
      child.place = node.place + static_cast<char>('0' + q);
      child.box = Quarter(node.box, q);
      child.depth = node.depth + 1;
    }
    // West and east of the centre, then south and north of it: the
    // children 0 to 3, each segment in one of them.
    const Point centre = node.box.Centre();
    std::vector<std::vector<Point>> west, east, south, north;
    for (Piece& piece : node.pieces) {
      west.clear();
      east.clear();
      SplitAt(std::move(piece.line), 0, centre.x, west, east);
      for (int half = 0; half < 2; ++half) {
        for (std::vector<Point>& part : half == 0 ? west : east) {
          south.clear();
          north.clear();
          SplitAt(std::move(part), 1, centre.y, south, north);
          for (std::vector<Point>& line : south) node.children[half]->pieces.push_back({piece.feature, std::move(line)});
          for (std::vector<Point>& line : north) {
            node.children[half + 2]->pieces.push_back({piece.feature, std::move(line)});
          }
        }
      }
    }
    std::vector<Piece>().swap(node.pieces);
    for (int q = 0; q < 4; ++q) {
      if (!Split(*node.children[q], outcome)) return false;
    }
    return true;
  }

  void MakeTile(Node& node, int segments, int names, SplitOutcome& outcome) {
    Tile& tile = outcome.tiles.emplace_back();
    node.tile = static_cast<int>(outcome.tiles.size()) - 1;
    node.transform = TileTransform(node.box);
    tile.place = node.place;
    tile.extent = node.box;
    tile.transform = node.transform;
    tile.segments = segments;
    tile.names = names;
    // The pieces stand in layer order: a feature's parts follow each other.
    int last = -1;
    for (Piece& piece : node.pieces) {
      if (piece.feature != last) {
        const SourceFeature& source = features_[piece.feature];
        SourceFeature& feature = tile.features.emplace_back();
        feature.id = source.id;
        feature.sourceId = source.sourceId;
        feature.values = source.values;
        last = piece.feature;
      }
      tile.features.back().lines.push_back(std::move(piece.line));
    }
    std::vector<Piece>().swap(node.pieces);
  }

  std::span<const SourceFeature> features_;
  TileLimits limits_;
  std::vector<int> nameOf_;
  std::vector<int> seen_;
  int nameStamp_;
};

// The leaf whose box holds the point, or null outside the root.
const Node* LeafAt(const Node& root, Point p) {
  if (p.x < root.box.xMin || p.x > root.box.xMax || p.y < root.box.yMin || p.y > root.box.yMax) return nullptr;
  const Node* node = &root;
  while (node->children[0]) {
    const Point c = node->box.Centre();
    node = node->children[(p.x >= c.x ? 1 : 0) + (p.y >= c.y ? 2 : 0)].get();
  }
  return node;
}

// The value nearest `v` on the grid origin + k * step.
double OnGrid(double v, double origin, double step) { return origin + std::round((v - origin) / step) * step; }

// Moves an end of a line that lies on an edge of its tile onto the edge
// exactly, along it onto the grid that the tiles on both sides share.
void SnapCutPoint(const Node& root, const Node& leaf, Point& p) {
  const Box& b = leaf.box;
  const double near = b.Width() * 1e-9;
  const bool west = std::fabs(p.x - b.xMin) <= near, east = std::fabs(p.x - b.xMax) <= near;
  const bool south = std::fabs(p.y - b.yMin) <= near, north = std::fabs(p.y - b.yMax) <= near;
  if (west) p.x = b.xMin;
  if (east) p.x = b.xMax;
  if (south) p.y = b.yMin;
  if (north) p.y = b.yMax;
  if ((west || east) == (south || north)) return;  // inside, or a corner: no grid to choose
  const double step = b.Width() * 1e-6;
  const Point beyond = west ? Point{p.x - step, p.y}
                     : east ? Point{p.x + step, p.y}
                     : south ? Point{p.x, p.y - step}
                             : Point{p.x, p.y + step};
  const Node* other = LeafAt(root, beyond);
  const Node* coarser = other != nullptr && other->box.Width() > b.Width() ? other : &leaf;
  const GeoTransform grid = TileTransform(coarser->box);
  if (west || east) {
    p.y = std::clamp(OnGrid(p.y, grid.y0, grid.scale), b.yMin, b.yMax);
  } else {
    p.x = std::clamp(OnGrid(p.x, grid.x0, grid.scale), b.xMin, b.xMax);
  }
}

void SnapCutPoints(const Node& root, const Node& node, SplitOutcome& outcome) {
  if (node.children[0]) {
    for (const auto& child : node.children) SnapCutPoints(root, *child, outcome);
    return;
  }
  if (node.tile < 0) return;
  for (SourceFeature& feature : outcome.tiles[node.tile].features) {
    for (std::vector<Point>& line : feature.lines) {
      SnapCutPoint(root, node, line.front());
      SnapCutPoint(root, node, line.back());
    }
  }
}

}  // namespace

Box SplitSquare(const Box& extent) {
  const Point c = extent.Centre();
  double side = std::max(extent.Width(), extent.Height());
  if (!(side > 0)) side = 1;
  Box square;
  square.Add(Point{c.x - side / 2, c.y - side / 2});
  square.Add(Point{c.x + side / 2, c.y + side / 2});
  return square;
}

GeoTransform TileTransform(const Box& square) {
  const Point c = square.Centre();
  return GeoTransform{c.x, c.y, std::max(square.Width(), square.Height()) / (2.0 * kTileHalfSpan)};
}

SplitOutcome SplitIntoTiles(std::span<const SourceFeature> features, const Box& square, const TileLimits& limits) {
  SplitOutcome outcome;
  Node root;
  root.place = "q";
  root.box = square;
  Splitter splitter(features, limits);
  if (!splitter.Run(root, outcome)) {
    outcome.tiles.clear();
    return outcome;
  }
  SnapCutPoints(root, root, outcome);
  outcome.ok = true;
  return outcome;
}

std::string TileTitle(std::string_view cityTitle, const std::string& place, std::size_t maxBytes) {
  const std::string suffix = " " + place;
  if (suffix.size() >= maxBytes) return suffix.substr(suffix.size() - std::min(suffix.size(), maxBytes));
  std::string title(cityTitle.substr(0, std::min(cityTitle.size(), maxBytes - suffix.size())));
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title + suffix;
}

}  // namespace streetmap
