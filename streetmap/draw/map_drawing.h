#pragma once
// Draws a map as a picture: each segment a line styled by its class, the
// street names along their streets, the title at the top, a legend of the
// classes in use (and a scale bar where the map's unit is known) at the
// bottom, and on request the address ranges and the marks of the map's
// faults. One drawing code for every format; the graphics and text
// libraries stay inside this module.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "streetmap/draw/canvas.h"
#include "streetmap/draw/label_placer.h"
#include "streetmap/check/map_faults.h"
#include "streetmap/draw/map_style.h"
#include "streetmap/check/street_map.h"

namespace streetmap {

enum class PictureFormat { png, svg, pdf, recording };

// A place marked on the map (draw --mark): a dot at a point in map units
// and its text (UTF-8) beside it.
struct MapMark {
  Point at;
  std::string text;
};

struct DrawOptions {
  int width = 1600;     // pixels (points for PDF)
  int height = 0;       // 0: from the map's shape
  bool yDown = false;   // y grows downwards, as on a screen
  bool labels = true;
  double labelSpacing = kDefaultLabelSpacing;  // pixels between the repeats of a name along its street
  bool addresses = false;
  bool check = false;   // mark the faults given
  double metresPerMapUnit = 0;  // above 0: a scale bar in the legend
  std::vector<MapMark> marks;   // drawn over everything else on the map
  MapStyle style;
};

// The texts of a map in UTF-8, converted from its code page by the caller.
struct MapTexts {
  std::string title;
  std::vector<std::string> names;  // one per name entry
  // One pair per segment: the address at (x1, y1) and at (x2, y2), each
  // empty when there is none; or empty when the map has no addresses.
  std::vector<std::pair<std::string, std::string>> addressEnds;
};

// The picture's layout, in pixels from the top left corner.
inline constexpr int kMargin = 24;          // around the map area
inline constexpr int kTitleBandHeight = 36;  // above it, when there is a title
inline constexpr int kLegendRowHeight = 18;  // below it, one row per line of legend entries
inline constexpr int kLegendPadding = 8;     // above and below the legend rows
inline constexpr int kMaxPictureSide = 20000;
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;  // of a PNG: 256 MB while it is drawn

// Where map coordinates land in the picture.
struct MapFrame {
  int width = 0;
  int height = 0;
  double scale = 1;    // pixels per map unit
  double centreX = 0;  // the picture point of the map's centre
  double centreY = 0;
  double mapCentreX = 0;  // the centre of the map's bounding box
  double mapCentreY = 0;
  bool yDown = false;
  Point ToPicture(double x, double y) const {
    return Point{centreX + (x - mapCentreX) * scale,
                 yDown ? centreY + (y - mapCentreY) * scale : centreY - (y - mapCentreY) * scale};
  }
};

struct Drawing {
  std::string bytes;  // the file, empty for PictureFormat::recording
  MapFrame frame;
  std::vector<LabelPlacement> labels;  // every named run, placed or not (empty with --no-labels)
};

// False with the reason in `error` when the picture cannot be made. The
// program reaches it through the drawing module (draw_module.h).
bool DrawMap(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
             PictureFormat format, const DrawOptions& options, Drawing& drawing, std::string& error);

// One of several maps drawn as one picture (the tiles of a city), placed
// by the caller in one system: the frame, the marks and the labels are in
// its units, not in any map's.
struct MapPart {
  const StreetMap* map = nullptr;
  const MapTexts* texts = nullptr;  // the title is DrawMaps's
  std::vector<Point> ends;          // each segment's end points placed: segment i at 2i and 2i + 1
  double resolution = 1;            // the system's units of one map unit
  std::vector<MapFault> faults;     // of this map's segments
  Box outline;                      // drawn as a thin frame when not empty
};

// The parts as one map: one frame around all, one legend, and one label
// placement over every part's segments, so that a street's runs in two
// parts whose end points the caller placed at the same point are one run.
bool DrawMaps(const std::vector<MapPart>& parts, const std::string& title, PictureFormat format,
              const DrawOptions& options, Drawing& drawing, std::string& error);

// A picture of `width` x `height` pixels painted by `paint` on cairo's
// canvas, as PNG bytes: the canvas on its own, for its tests.
bool PaintPng(int width, int height, const std::function<void(Canvas&)>& paint, std::string& png, std::string& error);

}  // namespace streetmap
