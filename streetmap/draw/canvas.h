#pragma once
// What a picture is painted with: a few shapes and texts in picture
// coordinates (pixels from the top left corner, y down). The map's
// painter speaks only to this; a canvas of cairo paints PNG and PDF, the
// SVG canvas writes its own document. Text is measured beforehand by the
// painter: a canvas only sets it where it is told.

#include <string>
#include <vector>

#include "streetmap/draw/label_placer.h"
#include "streetmap/draw/map_style.h"
#include "streetmap/geometry.h"

namespace streetmap {

enum class LineCap { butt, round };

// Joins are always round.
struct Stroke {
  Colour colour;
  double width = 1;  // pixels
  double alpha = 1;
  LineCap cap = LineCap::round;
  double dash = 0;  // above 0: dashed, `dash` pixels drawn and `gap` pixels left in turn
  double gap = 0;
};

using Polyline = std::vector<Point>;

// Where a box or a text lies: its top left corner at `offset` in the frame
// turned by `angle` (radians from the x axis, y down) about `at`.
struct Placing {
  Point at;
  double angle = 0;
  Point offset;
};

// A box or text not turned, its top left corner at `topLeft`.
inline Placing Upright(Point topLeft) { return Placing{topLeft, 0, Point{}}; }

// One line of text in one font: its logical box placed as `place` says.
struct TextRun {
  std::string text;  // UTF-8, printable
  double size = 10;  // pixels
  bool bold = false;
  Colour colour;
  Placing place;
  double baseline = 0;  // from the top of its box down to the baseline
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillBackground(Colour colour) = 0;
  // All the lines in one stroke: where they cross, one does not darken the other.
  virtual void StrokeLines(const std::vector<Polyline>& lines, const Stroke& stroke) = 0;
  virtual void FillRectangle(const Placing& place, double width, double height, Colour colour, double alpha) = 0;
  virtual void FillCircle(Point centre, double radius, Colour colour) = 0;
  virtual void StrokeCircle(Point centre, double radius, const Stroke& stroke) = 0;
  virtual void Text(const TextRun& run) = 0;
  // A label set letter by letter, each letter upright in its own turned frame.
  virtual void Glyphs(const std::vector<PlacedGlyph>& glyphs, double size, Colour colour) = 0;
};

}  // namespace streetmap
