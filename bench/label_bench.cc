// The label placer alone, in memory, against the number of streets: a town
// of N winding streets of 30 short segments each (its area growing with N,
// so that every street has room for its name), and its names shaped by a
// fixed advance per byte. Prints, for N = 1000, 2000 and 4000, the labels
// placed and the median time of the placement over the repeats:
//   label_bench [REPEATS]
// as lines "placed_N COUNT" and "median_us_N MICROSECONDS".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "streetmap/draw/label_placer.h"

namespace {

constexpr int kSegmentsPerStreet = 30;
constexpr double kCellWidth = 260;  // pixels of picture for each street
constexpr double kCellHeight = 60;

// Street k winds across its cell: 30 segments of 8 pixels, 12 pixels
// either side of the cell's middle line. Map coordinates are the picture's
// in tenths of a pixel, so that streets never meet.
std::vector<streetmap::LabelSegment> Town(int streets, std::vector<std::string>& names) {
  std::vector<streetmap::LabelSegment> segments;
  const int columns = static_cast<int>(std::ceil(std::sqrt(streets / 4.0)));
  names.clear();
  for (int k = 0; k < streets; ++k) {
    names.push_back("Kvarngatan " + std::to_string(k));
    const double left = (k % columns) * kCellWidth + 10, middle = (k / columns) * kCellHeight + 30;
    auto at = [&](int i) {
      return streetmap::Point{left + 8.0 * i, middle + 12 * std::sin(i * 3.14159265358979 / 10 + k)};
    };
    for (int i = 0; i < kSegmentsPerStreet; ++i) {
      const streetmap::Point a = at(i), b = at(i + 1);
      auto map = [](double v) { return static_cast<int>(std::lround(v * 10)); };
      segments.push_back(streetmap::LabelSegment{static_cast<int>(segments.size()), k, 7, map(a.x), map(a.y), map(b.x),
                                                 map(b.y), a.x, a.y, b.x, b.y});
    }
  }
  return segments;
}

streetmap::ShapedText Shape(const std::string& text, double size) {
  streetmap::ShapedText shaped;
  for (char c : text) {
    shaped.letters.push_back(std::string(1, c));
    shaped.advances.push_back(0.6 * size);
  }
  shaped.height = size * 1.2;
  shaped.baseline = size * 0.95;
  return shaped;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  for (int streets : {1000, 2000, 4000}) {
    std::vector<std::string> names;
    const std::vector<streetmap::LabelSegment> segments = Town(streets, names);
    std::vector<double> times;
    int placed = 0;
    for (int r = 0; r < repeats; ++r) {
      const auto start = std::chrono::steady_clock::now();
      const auto labels = streetmap::PlaceLabels(segments, names, [](int) { return 11.0; }, Shape);
      times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      placed = static_cast<int>(std::count_if(labels.begin(), labels.end(), [](const streetmap::LabelPlacement& l) {
        return l.outcome == streetmap::LabelOutcome::placed;
      }));
    }
    std::sort(times.begin(), times.end());
    std::printf("placed_%d %d\nmedian_us_%d %.0f\n", streets, placed, streets, times[times.size() / 2]);
  }
  return 0;
}
