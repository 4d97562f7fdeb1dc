#pragma once
// The lines of a layer shaped before they become segments: cut to a box,
// ends that nearly meet joined, curves of many short vertices made few.
// Pure, in the layer's own coordinates; each pass takes time about linear
// in the vertices (hashes of points and grids of cells, no pairs).

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "streetmap/geometry.h"
#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

// "XMIN,YMIN,XMAX,YMAX": four finite numbers, each minimum below its
// maximum. False with the message, which names `option`.
bool ParseBox(const std::string& text, const char* option, Box& box, std::string& error);
// A finite number of 0 or more. False with the message, which names `option`.
bool ParseTolerance(const std::string& text, const char* option, double& tolerance,
                    std::string& error);

// The parts of one line that lie in the box, edges included, appended to
// `parts` in the line's order. A part starts or ends where the line crosses
// an edge, at a point on that edge; a line that leaves and comes back gives
// a part for each visit. Where the line only touches the box (one point, or
// a corner) there is no part.
void ClipLine(std::span<const Point> line, const Box& box, std::vector<std::vector<Point>>& parts);
// Each line of the feature replaced by its parts in the box; the values stay.
void ClipFeature(SourceFeature& feature, const Box& box);
// Every feature clipped; a line feature left without a line is removed. A
// feature that is not a line stays, for the mapping to refuse by its id.
void ClipToBox(std::vector<SourceFeature>& features, const Box& box);

// Joins line ends that nearly meet. The ends (first and last vertices) are
// taken in feature, line order, the first end of a line before its last;
// an end closer than `tolerance` to an end already kept of another line
// moves onto the nearest such, and otherwise is kept itself. So each join
// lies where the first end of its group was, and no end moves further than
// the tolerance. With `held` (a tile's square), the ends on its edges (the
// cut points that join the tile to its neighbours) are kept first and
// never move: an end near one moves onto it. Returns how many ends changed
// their coordinates.
std::size_t SnapEnds(std::vector<SourceFeature>& features, double tolerance, const Box* held = nullptr);

// Douglas-Peucker on each line, run by run between the vertices that stay:
// every line end and every point where two or more vertices lie exactly
// (over all features, a point twice in one line included), so lines that
// met still meet, and any vertex that is not finite, for the mapping to
// refuse. A removed vertex lies within `tolerance` of the simplified
// segment that replaces it. Returns how many vertices were removed.
std::size_t SimplifyLines(std::vector<SourceFeature>& features, double tolerance);

// After the transform, each vertex that rounds to the same map point as the
// one kept before it in its line would make a segment of no length: it is
// removed. The rounding is the mapping's own (coordX = (x - x0) / scale,
// to the nearest whole unit), so the map keeps every junction it would have
// had. A line may be left with one vertex, which gives no segment. Returns
// how many vertices were removed.
std::size_t DropRepeatedMapPoints(std::vector<SourceFeature>& features, const GeoTransform& transform);

}  // namespace streetmap
