#pragma once
// The map as one self-contained web page: the SVG picture inline, pan
// (drag) and zoom (wheel) with the mouse, double click for the whole map,
// the picture fitted to the window, and on hover over a segment its
// own street text line. Needs no network and no other file.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "streetmap/draw/label_placer.h"
#include "streetmap/draw/svg_canvas.h"
#include "streetmap/check/street_map.h"

namespace streetmap {

struct HoverSegment {
  Point from, to;     // picture coordinates
  double width = 8;   // of the area that answers the mouse, pixels
  std::string text;   // UTF-8
};

// The segment's line as the street text writer puts it, with its own name
// (never the ditto mark) and its address part when it has one; for a
// street text input led by "line N: ". `toUtf8` converts the code page.
std::string SegmentLineText(const StreetMap& map, int segment,
                            const std::function<std::string(std::string_view)>& toUtf8);

// The page around `svg`, a whole SVG document with a viewBox.
std::string MakeHtmlPage(std::string_view svg, const std::string& title,
                         const std::vector<HoverSegment>& segments);

}  // namespace streetmap
