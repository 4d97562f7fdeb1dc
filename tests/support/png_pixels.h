#pragma once
// The pixels of a PNG picture, for the drawing tests to look at; decoded
// by cairo, as the drawing encodes them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "streetmap/draw/map_style.h"

namespace street_test {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<streetmap::Colour> colours;  // row by row, alpha dropped over white
  streetmap::Colour At(int x, int y) const { return colours[static_cast<std::size_t>(y) * width + x]; }
};

// False with cairo's reason when `bytes` is not a PNG picture.
bool ReadPng(std::string_view bytes, Pixels& pixels, std::string& error);

}  // namespace street_test
