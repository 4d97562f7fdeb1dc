#pragma once
// Where the street names go. A street's segments that join end to end are
// one path; where more than two segments of a name meet, the two that turn
// least continue each other and the others end there. The name is set
// along its path letter by letter, following the path's bends within a
// bend per letter, where the path is straightest, read from left to right;
// a long path carries it again every `spacing` pixels. Paths are placed
// most important class first, longer first within a class; a label never
// overlaps another label nor a rectangle to keep clear. Pure: the text's
// letters and their advances come from a measuring callback.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "streetmap/draw/label_grid.h"
#include "streetmap/geometry.h"

namespace streetmap {

struct LabelSegment {
  int segment = 0;  // index in the segment table
  int nameId = 0;   // equal names, equal ids: an index into the texts
  int classNumber = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;          // map coordinates: what meets what
  double px1 = 0, py1 = 0, px2 = 0, py2 = 0;   // picture coordinates, y down
};

struct TextExtent {
  double width = 0;
  double height = 0;
};

// A text shaped once: its letters (each whole grapheme clusters, UTF-8) in
// reading order with their advances, and the line's height and baseline
// (from the top of the line), all in pixels.
struct ShapedText {
  std::vector<std::string> letters;
  std::vector<double> advances;
  double height = 0;
  double baseline = 0;
  double Width() const;
};

// The shaped `text` (UTF-8) at a font size of `size` pixels.
using ShapeText = std::function<ShapedText(const std::string& text, double size)>;
// A size no larger than the shaped text's, cheap to work out.
using MeasureText = std::function<TextExtent(const std::string& text, double size)>;

// One letter (a grapheme's UTF-8 text) of a label set along a path.
struct PlacedGlyph {
  std::string text;
  Point origin;      // the start of its baseline, picture coordinates
  double angle = 0;  // radians from the x axis, y down
};

// noRoom: the path is shorter than its name; tooBent: no stretch of it
// long enough is straight enough; overlaps: every place left was taken.
enum class LabelOutcome { placed, noRoom, tooBent, overlaps };

struct LabelPlacement {
  int nameId = 0;
  int classNumber = 0;
  int segment = 0;    // the segment under the label's middle
  double size = 0;    // font size in pixels
  Point centre;       // of the text box, picture coordinates
  double angle = 0;   // of the line from its start to its end; from -pi/2 up to below pi/2
  // The text box along the street and across it. A label left out before
  // it was shaped has the box it is certain to cover at least.
  double width = 0;
  double height = 0;
  double stretchLength = 0;  // of its path, pixels
  LabelOutcome outcome = LabelOutcome::placed;
  std::vector<PlacedGlyph> glyphs;  // empty: a straight label at centre/angle
  // What a placed label covers: its box when straight, a box per letter
  // when it bends.
  std::vector<TextBox> boxes;

  TextBox Outline() const { return TextBox{centre, angle, width, height}; }
  // The four corners of the text box in picture coordinates.
  std::array<Point, 4> Corners() const { return Outline().Corners(); }
};

// True when the two boxes share any area (touching edges do not count).
bool BoxesOverlap(const LabelPlacement& a, const LabelPlacement& b);
// True when what the two placed labels cover overlaps.
bool LabelsOverlap(const LabelPlacement& a, const LabelPlacement& b);

inline constexpr double kDefaultLabelSpacing = 300;  // pixels
inline constexpr int kMinLabelSpacing = 50;
// The most two neighbouring letters of a label may turn against each other.
inline constexpr double kMaxLetterBend = 25 * 3.14159265358979323846 / 180;

struct LabelRules {
  double spacing = kDefaultLabelSpacing;  // between the repeats of a name along its path, pixels
  std::vector<Box> keepClear;             // picture rectangles no label may overlap
  Box picture;                            // the grid's area; empty: the segments' bounds
};

// One entry per label placed, and one per path that carries none, in
// placing order. `texts` is indexed by nameId (a path whose name has no text
// is skipped); `sizeOfClass` gives the font size of a class. `atLeast`, when
// given, is a cheap size no larger than the shaped text: a path shorter
// than it is left out unshaped.
std::vector<LabelPlacement> PlaceLabels(const std::vector<LabelSegment>& segments,
                                        const std::vector<std::string>& texts,
                                        const std::function<double(int classNumber)>& sizeOfClass,
                                        const ShapeText& shape, const LabelRules& rules = {},
                                        const MeasureText& atLeast = nullptr);

}  // namespace streetmap
