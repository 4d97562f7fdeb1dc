#pragma once
// cairo and pango are large (some forty shared libraries, several MB and a
// few ms at each start), so only draw loads them: the drawing code is built
// as a module of its own, streetmap-draw.so, which the program opens at run
// time. This is the table of functions it hands over; in the program,
// DrawMap and ReadPng of map_drawing.h forward to it.

#include <string>
#include <string_view>
#include <vector>

#include "streetmap/draw/map_drawing.h"

namespace streetmap {

inline constexpr int kDrawModuleVersion = 1;
inline constexpr char kDrawModuleEntry[] = "StreetmapDrawModule";

struct DrawModule {
  int version;
  bool (*drawMap)(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
                  PictureFormat format, const DrawOptions& options, Drawing& drawing, std::string& error);
  bool (*readPng)(std::string_view bytes, Pixels& pixels, std::string& error);
};

}  // namespace streetmap
