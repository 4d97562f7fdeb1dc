/*
 * Picks the longest round length that still fits a pixel limit at the given scale and labels it in
 * metres or kilometres.
 */
#include "streetmap/draw/scale_bar.h"

#include <array>
#include <charconv>

namespace streetmap {
namespace {

// Written out, so that each length is the double nearest its decimal text.
constexpr std::array<double, 30> kRoundLengths = {
    0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,
    2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000,
    5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000, 2000000, 5000000};

std::string Shortest(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

ScaleBar ChooseScaleBar(double metresPerPixel, double maxLength) {
  ScaleBar bar;
  // Negated comparisons refuse NaN as well as zero and negatives; the bar then keeps its 0 metres.
  if (!(metresPerPixel > 0) || !(maxLength > 0)) return bar;
  // Needs ascending lengths: at 2.5 metres a pixel and 120 pixels, 200 m takes 80, 500 m would
  // take 200 and stops.
  for (double metres : kRoundLengths) {
    const double length = metres / metresPerPixel;
    if (length > maxLength) break;
    bar.metres = metres;
    bar.length = length;
  }
  if (bar.metres == 0) return bar;
  bar.label = bar.metres >= 1000 ? Shortest(bar.metres / 1000) + " km" : Shortest(bar.metres) + " m";
  return bar;
}

}  // namespace streetmap
