#pragma once
// Where the street names go: one label for each connected run of segments
// that carry the same name, centred on the run's longest straight stretch,
// turned with it and never upside down. Runs are placed most important
// class first, longer stretches first within a class; a label that would
// overlap one already placed, or that is longer than its stretch, is left
// out. Pure: text sizes come from a measuring callback.

#include <array>
#include <functional>
#include <string>
#include <vector>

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

// The size of `text` (UTF-8) in pixels at a font size of `size` pixels.
using MeasureText = std::function<TextExtent(const std::string& text, double size)>;

enum class LabelOutcome { placed, noRoom, overlaps };

// One letter (a grapheme's UTF-8 text) of a label set along a path.
struct PlacedGlyph {
  std::string text;
  Point origin;      // the start of its baseline, picture coordinates
  double angle = 0;  // radians from the x axis, y down
};

struct LabelPlacement {
  int nameId = 0;
  int classNumber = 0;
  int segment = 0;    // the longest segment of the stretch
  double size = 0;    // font size in pixels
  Point centre;       // of the text box, picture coordinates
  double angle = 0;   // radians from the x axis, y down; from -pi/2 up to below pi/2
  // The text box along the street and across it. A label left out before
  // it was measured has the box it is certain to cover at least.
  double width = 0;
  double height = 0;
  double stretchLength = 0;
  LabelOutcome outcome = LabelOutcome::placed;
  std::vector<PlacedGlyph> glyphs;  // empty: a straight label at centre/angle

  // The four corners of the text box in picture coordinates.
  std::array<Point, 4> Corners() const;
};

// True when the two boxes share any area (touching edges do not count).
bool BoxesOverlap(const LabelPlacement& a, const LabelPlacement& b);

// One entry per named run, in placing order, placed or not. `texts` is
// indexed by nameId; `sizeOfClass` gives the font size of a class.
// `atLeast`, when given, is a cheap size no larger than `measure` gives:
// a label whose smallest box already has no room or overlaps is left out
// without being measured.
std::vector<LabelPlacement> PlaceLabels(const std::vector<LabelSegment>& segments,
                                        const std::vector<std::string>& texts,
                                        const std::function<double(int classNumber)>& sizeOfClass,
                                        const MeasureText& measure, const MeasureText& atLeast = nullptr);

}  // namespace streetmap
