#pragma once
// The drawing of a map, or of several as one, whatever it is painted on:
// the frame and the legend laid out, then the segments, the tiles'
// outlines, the labels, the addresses, the marks, the title and the legend
// painted through a Canvas. Pure: the
// sizes of texts come from a TextMeasurer.

#include <string>
#include <utility>
#include <vector>

#include "streetmap/draw/canvas.h"
#include "streetmap/draw/map_drawing.h"

namespace streetmap {

struct TextMetrics {
  double width = 0;
  double height = 0;    // of the line's logical box
  double baseline = 0;  // from the top of the box
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // `text` is printable (PrintableText).
  virtual TextMetrics Measure(const std::string& text, double size, bool bold) = 0;
  // A label's text set in the regular weight: its letters (whole grapheme
  // clusters) and their advances, the line's height and baseline.
  virtual ShapedText Shape(const std::string& text, double size) = 0;
  // The text as it is shown in at most `maxWidth` pixels: whole, or cut
  // at the end with an ellipsis.
  virtual std::string Fit(const std::string& text, double size, bool bold, double maxWidth) = 0;
  // False once a text held a letter that the font lacks, which another
  // font would have set: the sizes given are then not those of the picture.
  virtual bool MeasuredAll() const { return true; }
};

// The longest start of the text, cut at a character, that fits in
// `maxWidth` pixels with an ellipsis after it, or the whole text when it
// fits: the measurers' Fit.
std::string FitText(TextMeasurer& measurer, const std::string& text, double size, bool bold, double maxWidth);

// Control characters (C0, DEL, C1) as U+FFFD, which the font has, rather
// than as boxes of hex digits.
std::string PrintableText(const std::string& text);

// The segments of the map's table in use, never past its capacity.
int SegmentCountOf(const StreetMap& map);

// One entry of the legend: a class, a kind of fault or the scale bar.
struct LegendEntry {
  bool isFault = false;
  int classNumber = 0;
  MapFaultKind fault = MapFaultKind::zeroLength;
  std::string text;
  double textWidth = 0;
  double x = 0, y = 0;  // top left corner of its row cell
  bool isScaleBar = false;
  double barLength = 0;  // pixels, once the frame is known
};

class MapPainter {
 public:
  // The parts are drawn as one map under `title` (DrawMaps).
  MapPainter(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options,
             TextMeasurer& measurer);
  MapPainter(const MapPainter&) = delete;
  MapPainter& operator=(const MapPainter&) = delete;

  // Works out the frame and the legend.
  void Lay(MapFrame& frame);
  // Paints the map laid out; `labels` gets every named run, placed or not.
  void Paint(Canvas& canvas, const MapFrame& frame, std::vector<LabelPlacement>& labels);

 private:
  // Segment i counts through the parts' segments, one part after another.
  struct Placed {
    int part;
    int index;  // in the part's map
  };
  const street::StreetSegment& Record(int i) const;
  // End 1 or 2 of segment i, placed in the parts' system.
  Point Placement(int i, int end) const;
  Point At(const MapFrame& frame, int i, int end) const;
  const std::string* NameOf(int i) const;
  // The address texts of segment i's ends, or null when its map has none.
  const std::pair<std::string, std::string>* AddressEndsOf(int i) const;
  // The label placer's map coordinates of a placed point: what meets what,
  // on a grid no coarser than needed to keep the whole map in 16 bits.
  std::pair<int, int> LabelPoint(Point p) const;
  void PaintSegments(Canvas& canvas, const MapFrame& frame);
  void PaintLabels(Canvas& canvas, const MapFrame& frame, std::vector<LabelPlacement>& labels);
  void PaintAddresses(Canvas& canvas, const MapFrame& frame);
  void PaintLegend(Canvas& canvas);
  void PaintMarks(Canvas& canvas, const MapFrame& frame);
  void PaintScaleBar(Canvas& canvas, const LegendEntry& entry);
  void PaintOutlines(Canvas& canvas, const MapFrame& frame);

  const std::vector<MapPart>& parts_;
  std::vector<Placed> placed_;
  std::vector<MapFault> faults_;  // their segments counted as placed_ counts them
  const std::string& givenTitle_;
  const DrawOptions& options_;
  TextMeasurer& measurer_;
  int count_ = 0;
  Box box_;  // around every part's end points and outlines
  double labelStep_ = 1;
  std::string title_;
  std::vector<LegendEntry> legend_;
  int titleBand_ = 0;
  int legendTop_ = 0;
};

// The one part of a single map (DrawMap): its end points where they are.
std::vector<MapPart> PartsOfMap(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults);

// The SVG picture of the parts as one map (Drawing::bytes), its texts
// measured by `measurer` and set in `fontFamily`.
void DrawSvgPicture(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options,
                    TextMeasurer& measurer, const std::string& fontFamily, Drawing& drawing);

}  // namespace streetmap
