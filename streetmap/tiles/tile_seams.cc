#include "streetmap/tiles/tile_seams.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace streetmap {
namespace {

// The tile's end points' indexes, in the order of x, then y.
std::vector<int> OrderOfEnds(const SeamTile& tile) {
  std::vector<int> order(tile.ends.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const Point p = tile.ends[a], q = tile.ends[b];
    return p.x < q.x || (p.x == q.x && p.y < q.y);
  });
  return order;
}

bool OnEdge(const Box& box, Point p, double within) {
  return std::abs(p.x - box.xMin) <= within || std::abs(p.x - box.xMax) <= within ||
         std::abs(p.y - box.yMin) <= within || std::abs(p.y - box.yMax) <= within;
}

bool Touches(const Box& box, Point p, double within) {
  return !box.empty && p.x >= box.xMin - within && p.x <= box.xMax + within && p.y >= box.yMin - within &&
         p.y <= box.yMax + within;
}

// Whether `p`, on an edge of `tile`, lies on the city's outer edge: a step
// outwards across one of the tile's edges it lies on leaves every tile. An
// end there (a corner where a seam meets the city's edge) is an end of the
// city, not a cut.
bool OnCityEdge(const std::vector<SeamTile>& tiles, const SeamTile& tile, Point p) {
  const double step = 2 * tile.resolution;
  const Box& box = tile.extent;
  const Point outwards[] = {{p.x - step, p.y}, {p.x + step, p.y}, {p.x, p.y - step}, {p.x, p.y + step}};
  const bool onSide[] = {std::abs(p.x - box.xMin) <= tile.resolution, std::abs(p.x - box.xMax) <= tile.resolution,
                         std::abs(p.y - box.yMin) <= tile.resolution, std::abs(p.y - box.yMax) <= tile.resolution};
  for (int side = 0; side < 4; ++side) {
    if (!onSide[side]) continue;
    const Point q = outwards[side];
    const bool inside = std::any_of(tiles.begin(), tiles.end(), [&](const SeamTile& other) {
      return &other != &tile && Touches(other.extent, q, 0);
    });
    if (!inside) return true;
  }
  return false;
}

// The index of an end point of `tile` within `within` of `p` on either
// axis, or -1.
int EndNear(const SeamTile& tile, const std::vector<int>& order, Point p, double within) {
  auto from = std::lower_bound(order.begin(), order.end(), p.x - within,
                               [&](int i, double x) { return tile.ends[i].x < x; });
  for (auto it = from; it != order.end() && tile.ends[*it].x <= p.x + within; ++it) {
    if (std::abs(tile.ends[*it].y - p.y) <= within) return *it;
  }
  return -1;
}

}  // namespace

std::vector<SeamEnd> FindSeamEnds(const std::vector<SeamTile>& tiles) {
  std::vector<std::vector<int>> orders;
  orders.reserve(tiles.size());
  for (const SeamTile& tile : tiles) orders.push_back(OrderOfEnds(tile));

  std::vector<SeamEnd> seams;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    const SeamTile& tile = tiles[t];
    const std::vector<int>& order = orders[t];
    std::vector<bool> alone(tile.ends.size(), false);
    for (std::size_t k = 0; k < order.size();) {
      std::size_t next = k + 1;
      const Point p = tile.ends[order[k]];
      while (next < order.size() && tile.ends[order[next]].x == p.x && tile.ends[order[next]].y == p.y) ++next;
      if (next == k + 1) alone[order[k]] = true;
      k = next;
    }
    for (std::size_t i = 0; i < tile.ends.size(); ++i) {
      const Point p = tile.ends[i];
      if (!alone[i] || !OnEdge(tile.extent, p, tile.resolution) || OnCityEdge(tiles, tile, p)) continue;
      SeamEnd seam;
      seam.tile = static_cast<int>(t);
      seam.segment = static_cast<int>(i / 2);
      seam.end = static_cast<int>(i % 2) + 1;
      seam.at = p;
      for (std::size_t n = 0; n < tiles.size() && !seam.Meets(); ++n) {
        if (n == t) continue;
        const double within = std::max(tile.resolution, tiles[n].resolution);
        if (!Touches(tiles[n].extent, p, within)) continue;
        if (seam.neighbour < 0) seam.neighbour = static_cast<int>(n);
        const int met = EndNear(tiles[n], orders[n], p, within);
        if (met < 0) continue;
        seam.neighbour = static_cast<int>(n);
        seam.metSegment = met / 2;
        seam.metEnd = met % 2 + 1;
        seam.metAt = tiles[n].ends[met];
      }
      if (seam.neighbour >= 0) seams.push_back(seam);
    }
  }
  return seams;
}

}  // namespace streetmap
