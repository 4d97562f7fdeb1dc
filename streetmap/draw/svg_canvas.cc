/*
 * Builds an SVG document by appending to one string. The constructor writes the XML header and the
 * opening tag, each drawing call adds finished elements in painting order, so later ones lie on
 * top, and Finish closes the root and hands the string over. Small helpers write the attributes,
 * and every coordinate goes through AppendNumber. Drawn texts pass through AppendEscapedXml, which
 * relies on Utf8Length to tell valid sequences from stray bytes.
 */
#include "streetmap/draw/svg_canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace streetmap {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr double kLargestNumber = 1e9;
constexpr double kDegreesPerRadian = 180.0 / M_PI;

// The length of the valid UTF-8 sequence at `i`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  uint32_t min;
  uint32_t code;
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so no branch
  // takes them. C3 A9, for example, gives 3 shifted by 6 bits plus 0x29, which is U+00E9.
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; min = 0x80; code = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; min = 0x800; code = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; min = 0x10000; code = lead & 0x07; }
  else return 0;
  // Subtracting on this side cannot wrap, as callers pass an index inside the text; it also keeps
  // the loop below from reading past the end.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // The minimum refuses overlong forms that the lead byte lets through: E0 80 80 decodes to 0,
  // below 0x800. Surrogates have no place in UTF-8 either.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code == 0xFFFE || code == 0xFFFF) return 0;  // not characters in XML
  return length;
}

void AppendColour(std::string& out, Colour c) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (uint8_t v : {c.red, c.green, c.blue}) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
}

}  // namespace

void AppendEscapedXml(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8Length(text, i);
    // Only one byte is skipped, so decoding picks up again at the next possible lead byte. A
    // cut-off E2 82 therefore becomes two replacement characters.
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (length == 1) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
          if (c < 0x20 && c != '\t') out += kReplacement;  // no XML for them, a line end neither
          else out += static_cast<char>(c);
      }
    } else {
      out.append(text.data() + i, length);
    }
    i += length;
  }
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedXml(out, text);
  return out;
}

void AppendNumber(std::string& out, double value) {
  if (std::isnan(value)) value = 0;
  // Clamping also turns infinities into a finite number and bounds the length of the text, so the
  // buffer suffices and the result's error code needs no check.
  value = std::clamp(value, -kLargestNumber, kLargestNumber);
  char text[32];  // a billion to a hundredth, with its sign: 14 characters
  // Two decimals are always written, so the loop that drops zeros stops at the point at the
  // latest: 100 goes from "100.00" to "100." to "100".
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  if (end - text == 2 && text[0] == '-' && text[1] == '0') {  // -0.001 is 0
    out += '0';
    return;
  }
  out.append(text, end);
}

SvgCanvas::SvgCanvas(int width, int height, const std::string& fontFamily) {
  out_.reserve(1 << 16);
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out_ += std::to_string(width);
  out_ += "px\" height=\"";
  out_ += std::to_string(height);
  out_ += "px\" viewBox=\"0 0 ";
  out_ += std::to_string(width);
  out_ += ' ';
  out_ += std::to_string(height);
  out_ += "\" font-family=\"";
  // The family is set between single quotes inside a double-quoted attribute. Escaping would not
  // help a name with a quote in it, since an XML parser restores the quote before the font list is
  // read; such a name is left out and DejaVu Sans leads the list.
  if (!fontFamily.empty() && fontFamily != "DejaVu Sans" && fontFamily.find_first_of("'\"") == std::string::npos) {
    out_ += '\'';
    AppendEscapedXml(out_, fontFamily);
    out_ += "', ";
  }
  out_ += "'DejaVu Sans', sans-serif";
  // Spaces in names count, as cairo sets them.
  out_ += "\" xml:space=\"preserve\">\n";
}

void SvgCanvas::Attribute(const char* name, double value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendNumber(out_, value);
  out_ += '"';
}

// The value is written unescaped, so it must already be fit for an attribute, as the fixed words
// for line caps are.
void SvgCanvas::Attribute(const char* name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += value;
  out_ += '"';
}

void SvgCanvas::Paint(const char* what, Colour colour, double alpha) {
  out_ += ' ';
  out_ += what;
  out_ += "=\"";
  AppendColour(out_, colour);
  out_ += '"';
  // Opacity is 1 by default in SVG, so opaque paint needs no second attribute.
  if (alpha < 1) {
    out_ += ' ';
    out_ += what;
    out_ += "-opacity=\"";
    AppendNumber(out_, alpha);
    out_ += '"';
  }
}

// SVG applies the rightmost transform first: the element is turned about the origin, then moved to
// `at`. Callers therefore give x and y as the bare offset, or the position would count twice.
void SvgCanvas::Turn(const Placing& place) {
  out_ += " transform=\"translate(";
  AppendNumber(out_, place.at.x);
  out_ += ' ';
  AppendNumber(out_, place.at.y);
  out_ += ") rotate(";
  AppendNumber(out_, place.angle * kDegreesPerRadian);
  out_ += ")\"";
}

void SvgCanvas::Dashes(const Stroke& stroke) {
  if (stroke.dash <= 0) return;
  out_ += " stroke-dasharray=\"";
  AppendNumber(out_, stroke.dash);
  out_ += ' ';
  AppendNumber(out_, stroke.gap);
  out_ += '"';
}

void SvgCanvas::FillBackground(Colour colour) {
  out_ += "<rect width=\"100%\" height=\"100%\"";
  Paint("fill", colour, 1);
  out_ += "/>\n";
}

// All lines share one path, so where they cross under a partial alpha the paint is laid on once,
// not twice. An empty line adds nothing to the path data.
void SvgCanvas::StrokeLines(const std::vector<Polyline>& lines, const Stroke& stroke) {
  out_ += "<path fill=\"none\"";
  Paint("stroke", stroke.colour, stroke.alpha);
  Attribute("stroke-width", stroke.width);
  Attribute("stroke-linecap", stroke.cap == LineCap::round ? "round" : "butt");
  Dashes(stroke);
  out_ += " stroke-linejoin=\"round\" d=\"";
  for (const Polyline& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      out_ += i == 0 ? 'M' : 'L';
      AppendNumber(out_, line[i].x);
      out_ += ' ';
      AppendNumber(out_, line[i].y);
    }
  }
  out_ += "\"/>\n";
}

void SvgCanvas::FillRectangle(const Placing& place, double width, double height, Colour colour, double alpha) {
  out_ += "<rect";
  // Unturned, the position and offset are summed and no transform is written: a place at 100, 50
  // with offset -20, -8 gives x 80 and y 42.
  if (place.angle == 0) {
    Attribute("x", place.at.x + place.offset.x);
    Attribute("y", place.at.y + place.offset.y);
  } else {
    Turn(place);
    Attribute("x", place.offset.x);
    Attribute("y", place.offset.y);
  }
  Attribute("width", width);
  Attribute("height", height);
  Paint("fill", colour, alpha);
  out_ += "/>\n";
}

void SvgCanvas::FillCircle(Point centre, double radius, Colour colour) {
  out_ += "<circle";
  Attribute("cx", centre.x);
  Attribute("cy", centre.y);
  Attribute("r", radius);
  Paint("fill", colour, 1);
  out_ += "/>\n";
}

void SvgCanvas::StrokeCircle(Point centre, double radius, const Stroke& stroke) {
  out_ += "<circle";
  Attribute("cx", centre.x);
  Attribute("cy", centre.y);
  Attribute("r", radius);
  out_ += " fill=\"none\"";
  Paint("stroke", stroke.colour, stroke.alpha);
  Attribute("stroke-width", stroke.width);
  Dashes(stroke);
  out_ += "/>\n";
}

void SvgCanvas::Text(const TextRun& run) {
  out_ += "<text";
  if (run.place.angle == 0) {
    Attribute("x", run.place.at.x + run.place.offset.x);
    // SVG places text by its baseline, not its top, hence the added baseline distance.
    Attribute("y", run.place.at.y + run.place.offset.y + run.baseline);
  } else {
    Turn(run.place);
    Attribute("x", run.place.offset.x);
    Attribute("y", run.place.offset.y + run.baseline);
  }
  Attribute("font-size", run.size);
  if (run.bold) out_ += " font-weight=\"bold\"";
  Paint("fill", run.colour, 1);
  out_ += '>';
  AppendEscapedXml(out_, run.text);
  out_ += "</text>\n";
}

// Each letter a <text> of its own, turned about the start of its
// baseline: renderers that know no per-letter rotate lists (librsvg) set
// it in the same place as those that do.
void SvgCanvas::Glyphs(const std::vector<PlacedGlyph>& glyphs, double size, Colour colour) {
  out_ += "<g";
  Attribute("font-size", size);
  Paint("fill", colour, 1);
  out_ += ">\n";
  for (const PlacedGlyph& glyph : glyphs) {
    out_ += "<text";
    // Turn reads only position and angle, so the offset is left empty. With no x or y the letter
    // starts at 0, 0 of its turned system, which is its origin; size and colour are inherited from
    // the group.
    Turn(Placing{glyph.origin, glyph.angle, Point{}});
    out_ += '>';
    AppendEscapedXml(out_, glyph.text);
    out_ += "</text>\n";
  }
  out_ += "</g>\n";
}

// Call it once and last: the move takes the header along, so anything drawn afterwards would lie
// outside a document.
std::string SvgCanvas::Finish() {
  out_ += "</svg>\n";
  return std::move(out_);
}

}  // namespace streetmap
