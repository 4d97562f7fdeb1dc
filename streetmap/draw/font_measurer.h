#pragma once
// Text measured with HarfBuzz straight from the font's files, without
// fontconfig or pango: the sizes and the letters pango gives for the same
// font (each glyph's advance rounded to a whole pixel, a letter the glyphs
// of one cluster, the line as tall as the font's ascent and descent), at a
// fraction of the start-up. The only HarfBuzz file.

#include <cstdint>
#include <memory>
#include <string>

#include "streetmap/draw/map_painter.h"

namespace streetmap {

// The font files of the drawing's family, as fontconfig named them when
// the program was built.
struct FontFiles {
  std::string family;
  std::string regular;
  std::string bold;
};
FontFiles BuiltInFontFiles();

class FontMeasurer : public TextMeasurer {
 public:
  // Null with the reason ("...DejaVuSans.ttf: not a font") when a file
  // cannot be read as a font.
  static std::unique_ptr<FontMeasurer> Open(const FontFiles& files, std::string& error);
  ~FontMeasurer() override;

  TextMetrics Measure(const std::string& text, double size, bool bold) override;
  ShapedText Shape(const std::string& text, double size) override;
  std::string Fit(const std::string& text, double size, bool bold, double maxWidth) override;
  bool MeasuredAll() const override { return measuredAll_; }

 private:
  struct Faces;
  explicit FontMeasurer(std::unique_ptr<Faces> faces);
  // Shapes the text into the buffer; the number of its glyphs.
  unsigned Set(const std::string& text, double size, bool bold);
  // The line of a text `width` units wide.
  TextMetrics LineOf(int64_t width, bool bold) const;
  std::unique_ptr<Faces> faces_;
  bool measuredAll_ = true;
};

}  // namespace streetmap
