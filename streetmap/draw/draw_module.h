#pragma once
// cairo and pango are large (some forty shared libraries, several MB and a
// few ms at each start), so only draw loads them: the drawing code is built
// as a module of its own, streetmap-draw.so, which the program opens at run
// time. This is the table of functions it hands over.

#include <string>
#include <vector>

#include "streetmap/draw/map_drawing.h"
#include "streetmap/io/module.h"

namespace streetmap {

struct DrawModule {
  static constexpr ModuleSpec kModule{"streetmap-draw.so", "StreetmapDrawModule", 5, ModuleBinding::now,
                                      "drawing"};
  int version;
  bool (*drawMap)(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
                  PictureFormat format, const DrawOptions& options, Drawing& drawing, std::string& error);
  bool (*drawMaps)(const std::vector<MapPart>& parts, const std::string& title, PictureFormat format,
                   const DrawOptions& options, Drawing& drawing, std::string& error);
};

// The module beside the program, opened once; null with the reason when it
// cannot be.
inline const DrawModule* LoadDrawModule(std::string& error) { return LoadModule<DrawModule>(error); }

}  // namespace streetmap
