#pragma once
// The order in which the lines of one street are written, so that a line
// that continues another follows it. Pure: ends in, an order out.

#include <cstdint>
#include <span>
#include <vector>

namespace streetmap {

// A vertex in map coordinates as one number, for comparing ends.
inline uint32_t VertexKey(int16_t x, int16_t y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}

struct LineEnds {
  uint32_t first;  // VertexKey of the first vertex
  uint32_t last;   // and of the last
};

// The lines' indexes in path order: each chain starts at a line whose first
// vertex is no other line's last, taken in the given order, and goes on with
// the first unused line that starts where the one before ends; lines left
// over (rings) then start chains in the given order. No line is reversed.
std::vector<int> PathOrder(std::span<const LineEnds> lines);

}  // namespace streetmap
