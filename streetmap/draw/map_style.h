#pragma once
// How each street class is drawn: its colour, line width, casing and name.
// The default palette orders the classes as a road map does (the numbers
// of `import --class-map osm`): the lower the number, the wider and darker
// the line, from red and orange through yellow to white and grey; a style
// table (`--style FILE`) overrides single classes and names them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "streetmap/check/diagnostics.h"

namespace streetmap {

inline constexpr int kClassCount = 128;

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

struct ClassStyle {
  Colour colour;
  double width = 1.0;      // line width in pixels
  double labelSize = 10.0;  // label font size in pixels
  Colour casing;           // the outline painted under the line
  double casingWidth = 0;  // pixels on either side of the line, 0 for none
  std::string name;        // shown in the legend; empty: "class N"
};

inline constexpr std::size_t kClassNameMax = 40;  // bytes of a class's name

// The colours that are not a class's.
inline constexpr Colour kBackgroundColour{255, 255, 255};
inline constexpr Colour kTextColour{32, 32, 32};
inline constexpr Colour kFaultColour{255, 0, 255};  // marks of --check

class MapStyle {
 public:
  // The default palette.
  MapStyle();
  const ClassStyle& ForClass(int classNumber) const { return classes_[classNumber & 0x7F]; }
  // A colour set so is cased in its own darker shade when it is light.
  void Set(int classNumber, Colour colour, double width);
  void SetName(int classNumber, std::string name);

 private:
  std::array<ClassStyle, kClassCount> classes_;
};

// Reads a style table over the default palette: one class a line,
// "CLASS COLOUR WIDTH" (`12 #ff8800 2.5`), the class 0 to 127, the colour
// #rrggbb or #rgb, the width a number of pixels above 0 and at most 50; or
// "CLASS = NAME" (`1 = motorway`), the name UTF-8 text of at most
// kClassNameMax bytes, blanks inside it kept. Blank lines and lines
// starting with '#' are skipped, and so is a UTF-8 byte-order mark at the
// start of a line. Every refused line is reported; the style is usable
// only when no error was reported.
MapStyle ReadStyleTable(std::string_view text, const std::string& fileName, DiagnosticList& report);

// The name of the built-in style table (`--style osm`) and its text: the
// default palette with the names of the classes of `--class-map osm`.
inline constexpr std::string_view kOsmStyleName = "osm";
std::string_view OsmStyleTable();

// "#rrggbb".
std::string ColourText(Colour colour);

// Importance of a class for labelling and drawing order: lower class
// numbers are the more important streets (drawn last, labelled first).
inline int ClassRank(int classNumber) { return classNumber & 0x7F; }

}  // namespace streetmap
