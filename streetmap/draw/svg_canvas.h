#pragma once
// The SVG document of a map, written by a canvas of our own: one <path>
// for each stroke of many lines, texts as <text> in the drawing's font
// family, every number written with std::to_chars to a hundredth of a
// pixel. Pure: the document is built in memory.

#include <string>
#include <string_view>
#include <vector>

#include "streetmap/draw/canvas.h"

namespace streetmap {

// Text for XML character data and attribute values: & < > " ' escaped,
// characters XML does not allow and bytes that are not UTF-8 given as U+FFFD.
std::string EscapeXml(std::string_view text);
void AppendEscapedXml(std::string& out, std::string_view text);

// `value` to a hundredth, without trailing zeros: "12.5", "-3", "0.07".
// Beyond a billion it is written as a billion, with its sign; a value that
// is not a number, as 0.
void AppendNumber(std::string& out, double value);

class SvgCanvas : public Canvas {
 public:
  // A picture of `width` x `height` pixels whose texts are set in
  // `fontFamily`, or else in DejaVu Sans, or else in any sans-serif font.
  SvgCanvas(int width, int height, const std::string& fontFamily);

  void FillBackground(Colour colour) override;
  void StrokeLines(const std::vector<Polyline>& lines, const Stroke& stroke) override;
  void FillRectangle(const Placing& place, double width, double height, Colour colour, double alpha) override;
  void FillCircle(Point centre, double radius, Colour colour) override;
  void StrokeCircle(Point centre, double radius, const Stroke& stroke) override;
  void Text(const TextRun& run) override;
  void Glyphs(const std::vector<PlacedGlyph>& glyphs, double size, Colour colour) override;

  // The whole document; the canvas is then empty.
  std::string Finish();

 private:
  void Attribute(const char* name, double value);
  void Attribute(const char* name, std::string_view value);
  void Dashes(const Stroke& stroke);  // stroke-dasharray, when dashed
  void Paint(const char* what, Colour colour, double alpha);  // fill or stroke
  void Turn(const Placing& place);  // the transform of a turned placing

  std::string out_;
};

}  // namespace streetmap
