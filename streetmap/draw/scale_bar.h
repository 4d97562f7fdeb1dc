#pragma once
// The scale bar of a map whose coordinate system is in units of length:
// a round length and how long it is drawn. Plain code.

#include <string>

namespace streetmap {

// The longest a scale bar is drawn, in pixels (points for PDF).
inline constexpr double kScaleBarMaxLength = 120.0;

struct ScaleBar {
  double metres = 0;  // 0: no round length from 1 mm to 5000 km fits
  double length = 0;  // in pixels
  std::string label;  // "500 m", "2 km", "0.5 m"
};

// The longest bar of 1, 2 or 5 times a power of ten metres, from 1 mm to
// 5000 km, that is at most `maxLength` pixels long at `metresPerPixel`.
// Lengths of a kilometre and more are labelled in kilometres.
ScaleBar ChooseScaleBar(double metresPerPixel, double maxLength = kScaleBarMaxLength);

}  // namespace streetmap
