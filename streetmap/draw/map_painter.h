#pragma once
// The drawing of a map, whatever it is painted on: the frame and the
// legend laid out, then the segments, the labels, the addresses, the
// marks, the title and the legend painted through a Canvas. Pure: the
// sizes of texts come from a TextMeasurer.

#include <string>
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
  // False once a text held a letter that the font lacks, which another
  // font would have set: the sizes given are then not those of the picture.
  virtual bool MeasuredAll() const { return true; }
};

// The text as it is shown in at most `maxWidth` pixels: whole, or the
// longest start of it, cut at a character, that fits with an ellipsis.
std::string FitText(TextMeasurer& measurer, const std::string& text, double size, bool bold, double maxWidth);

// Control characters (C0, DEL, C1) as U+FFFD, which the font has, rather
// than as boxes of hex digits.
std::string PrintableText(const std::string& text);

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
  MapPainter(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
             const DrawOptions& options, TextMeasurer& measurer);
  MapPainter(const MapPainter&) = delete;
  MapPainter& operator=(const MapPainter&) = delete;

  // Works out the frame and the legend.
  void Lay(MapFrame& frame);
  // Paints the map laid out; `labels` gets every named run, placed or not.
  void Paint(Canvas& canvas, const MapFrame& frame, std::vector<LabelPlacement>& labels);

 private:
  Point At(const MapFrame& frame, int i, int end) const;
  const std::string* NameOf(int i) const;
  void PaintSegments(Canvas& canvas, const MapFrame& frame);
  void PaintLabels(Canvas& canvas, const MapFrame& frame, std::vector<LabelPlacement>& labels);
  void PaintAddresses(Canvas& canvas, const MapFrame& frame);
  void PaintLegend(Canvas& canvas);
  void PaintMarks(Canvas& canvas, const MapFrame& frame);
  void PaintScaleBar(Canvas& canvas, const LegendEntry& entry);

  const StreetMap& map_;
  const MapTexts& texts_;
  const std::vector<MapFault>& faults_;
  const DrawOptions& options_;
  TextMeasurer& measurer_;
  const int count_;
  std::string title_;
  std::vector<LegendEntry> legend_;
  int titleBand_ = 0;
  int legendTop_ = 0;
};

// The SVG picture of the map (Drawing::bytes), its texts measured by
// `measurer` and set in `fontFamily`.
void DrawSvgPicture(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
                    const DrawOptions& options, TextMeasurer& measurer, const std::string& fontFamily,
                    Drawing& drawing);

}  // namespace streetmap
