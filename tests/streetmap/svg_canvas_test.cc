/*
 * Compares the SVG text that SvgCanvas builds with the exact text expected, byte for byte. The
 * canvas tests each make a 200 by 100 canvas, issue drawing calls and hold Finish() against
 * kHeader plus the rest of the document, so the elements must come out in the order of the calls.
 * AppendNumber is tested by itself.
 */
#include "streetmap/draw/svg_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace streetmap {
namespace {

// Stops inside the open font-family attribute, because the font list depends on the family given
// to the constructor; an expectation goes on with that list and its closing quote. The sizes are
// written in, so it only fits a canvas of 200 by 100.
constexpr char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200px\" "
    "height=\"100px\" viewBox=\"0 0 200 100\" font-family=\"";

// Values are rounded to two decimals, then lose trailing zeros and a bare point: 1999.996 becomes
// 2000.00 and then 2000. A negative that rounds to zero loses its sign as well. Magnitudes above
// 1e9, infinity included, are held at 1e9 and NaN becomes 0, so no exponent, "inf" or "nan" gets
// into an attribute.
TEST(SvgCanvas, NumbersToAHundredthWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12.5, "12.5"},        {-3, "-3"},          {0.07, "0.07"},         {100, "100"},
      {0.004, "0"},          {-0.004, "0"},       {2.999, "3"},           {1999.996, "2000"},
      {-12.3456, "-12.35"},  {0.1, "0.1"},        {1e12, "1000000000"},   {-1e300, "-1000000000"},
      {std::numeric_limits<double>::infinity(), "1000000000"}, {std::nan(""), "0"},
  };
  for (const Case& c : cases) {
    // Starts with text in it, to show that AppendNumber adds to the string and does not replace
    // it.
    std::string out = "x=";
    AppendNumber(out, c.value);
    EXPECT_EQ(out, std::string("x=") + c.text) << c.value;
  }
}

// A tile's outline: 6 pixels drawn, 4 left, in turn.
TEST(SvgCanvas, ADashedStrokeNamesItsDashes) {
  SvgCanvas canvas(200, 100, "DejaVu Sans");
  // After the colour come width, opacity and cap. An opacity of 1 writes no stroke-opacity
  // attribute.
  Stroke dashed{Colour{110, 110, 130}, 1, 1, LineCap::butt};
  dashed.dash = 6;
  dashed.gap = 4;
  canvas.StrokeLines({{{10, 10}, {190, 10}, {190, 90}}}, dashed);
  // A circle has no ends or corners, so its element takes the dashes but neither linecap nor
  // linejoin.
  canvas.StrokeCircle(Point{100, 50}, 20, dashed);
  EXPECT_EQ(canvas.Finish(),
            std::string(kHeader) +
                "'DejaVu Sans', sans-serif\" xml:space=\"preserve\">\n"
                "<path fill=\"none\" stroke=\"#6e6e82\" stroke-width=\"1\" stroke-linecap=\"butt\" "
                "stroke-dasharray=\"6 4\" stroke-linejoin=\"round\" d=\"M10 10L190 10L190 90\"/>\n"
                "<circle cx=\"100\" cy=\"50\" r=\"20\" fill=\"none\" stroke=\"#6e6e82\" stroke-width=\"1\" "
                "stroke-dasharray=\"6 4\"/>\n"
                "</svg>\n");
}

TEST(SvgCanvas, ShapesAndTextsAreWrittenAsTheirElements) {
  SvgCanvas canvas(200, 100, "DejaVu Sans");
  canvas.FillBackground(Colour{255, 255, 255});
  // Both lines go into one path element, each begun by its own M.
  canvas.StrokeLines({{{0, 0}, {10.5, 20.25}, {30, 40}}, {{5, 5}, {6, 6}}},
                     Stroke{Colour{10, 120, 200}, 5, 1, LineCap::round});
  canvas.StrokeLines({{{1, 2}, {3, 4}}}, Stroke{Colour{255, 0, 255}, 1.5, 0.6, LineCap::butt});
  // The angle is in radians and the last point is the rectangle's corner in the turned frame. Here
  // -20 + 40/2 and -6 + 12/2 are both 0, which centres it on (100, 50).
  canvas.FillRectangle(Placing{Point{100, 50}, M_PI / 2, Point{-20, -6}}, 40, 12, Colour{255, 255, 255}, 0.7);
  canvas.FillCircle(Point{7, 8}, 3.5, Colour{200, 20, 20});
  canvas.StrokeCircle(Point{7, 8}, 5, Stroke{Colour{255, 255, 255}, 1.5});
  // The last number is the way from the text's top down to its baseline: y is 80 + 10.2 = 90.2.
  // Upright text needs no transform.
  canvas.Text(TextRun{"A<&>'B \xC3\xA5", 11, true, Colour{32, 32, 32}, Upright(Point{24, 80}), 10.2});
  // In turned text the same sum is made inside the turned frame: -12 + 7 = -5.
  canvas.Text(TextRun{"100 N", 9, false, Colour{80, 80, 80}, Placing{Point{50, 60}, -M_PI / 4, Point{0, -12}}, 7});
  EXPECT_EQ(canvas.Finish(),
            std::string(kHeader) +
                "'DejaVu Sans', sans-serif\" xml:space=\"preserve\">\n"
                "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
                "<path fill=\"none\" stroke=\"#0a78c8\" stroke-width=\"5\" stroke-linecap=\"round\" "
                "stroke-linejoin=\"round\" d=\"M0 0L10.5 20.25L30 40M5 5L6 6\"/>\n"
                "<path fill=\"none\" stroke=\"#ff00ff\" stroke-opacity=\"0.6\" stroke-width=\"1.5\" "
                "stroke-linecap=\"butt\" stroke-linejoin=\"round\" d=\"M1 2L3 4\"/>\n"
                "<rect transform=\"translate(100 50) rotate(90)\" x=\"-20\" y=\"-6\" width=\"40\" height=\"12\" "
                "fill=\"#ffffff\" fill-opacity=\"0.7\"/>\n"
                "<circle cx=\"7\" cy=\"8\" r=\"3.5\" fill=\"#c81414\"/>\n"
                "<circle cx=\"7\" cy=\"8\" r=\"5\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n"
                "<text x=\"24\" y=\"90.2\" font-size=\"11\" font-weight=\"bold\" fill=\"#202020\">"
                "A&lt;&amp;&gt;&#39;B \xC3\xA5</text>\n"
                "<text transform=\"translate(50 60) rotate(-45)\" x=\"0\" y=\"-5\" font-size=\"9\" "
                "fill=\"#505050\">100 N</text>\n"
                "</svg>\n");
}

// Letters set by hand along a bend: each its own <text>, turned about the
// start of its baseline, in one group that carries the size and colour.
TEST(SvgCanvas, ALabelAlongAPathIsSetLetterByLetter) {
  SvgCanvas canvas(200, 100, "Bitstream Vera Sans");
  const std::vector<PlacedGlyph> glyphs = {
      {"S", Point{10, 20}, 0},
      {"j", Point{17.5, 20}, M_PI / 6},
      {"\xC3\xB6", Point{22, 24.25}, -M_PI / 4},
      {"<", Point{30.126, 31}, M_PI / 2},
      {"a\xCC\x8A", Point{33, 40.5}, M_PI},  // a and a combining ring: one letter
  };
  canvas.Glyphs(glyphs, 12, Colour{32, 32, 32});
  // A family other than DejaVu Sans is followed by DejaVu Sans as a fallback; the tests above,
  // which ask for DejaVu Sans itself, expect it named once.
  EXPECT_EQ(canvas.Finish(),
            std::string(kHeader) +
                "'Bitstream Vera Sans', 'DejaVu Sans', sans-serif\" xml:space=\"preserve\">\n"
                "<g font-size=\"12\" fill=\"#202020\">\n"
                "<text transform=\"translate(10 20) rotate(0)\">S</text>\n"
                "<text transform=\"translate(17.5 20) rotate(30)\">j</text>\n"
                "<text transform=\"translate(22 24.25) rotate(-45)\">\xC3\xB6</text>\n"
                "<text transform=\"translate(30.13 31) rotate(90)\">&lt;</text>\n"
                "<text transform=\"translate(33 40.5) rotate(180)\">a\xCC\x8A</text>\n"
                "</g>\n"
                "</svg>\n");
}

}  // namespace
}  // namespace streetmap
