#pragma once
// SVG without cairo and pango: the map's painter and the SVG canvas with
// text measured by HarfBuzz from the font's files (font_measurer.h), as
// the module streetmap-vector.so, a few libraries where the drawing module
// has some forty and fontconfig's start. It draws what the drawing module
// would, byte for byte, or says it cannot.

#include <string>
#include <vector>

#include "streetmap/draw/map_drawing.h"
#include "streetmap/io/module.h"

namespace streetmap {

struct VectorModule {
  static constexpr ModuleSpec kModule{"streetmap-vector.so", "StreetmapVectorModule", 1, ModuleBinding::now,
                                      "SVG drawing"};
  int version;
  // As DrawMap and DrawMaps for PictureFormat::svg. False with the reason
  // when the font's files cannot be read or a text holds a letter that the
  // font lacks: the drawing module, with fontconfig's choice of fonts,
  // draws it.
  bool (*drawSvg)(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
                  const DrawOptions& options, Drawing& drawing, std::string& error);
  bool (*drawSvgParts)(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options,
                       Drawing& drawing, std::string& error);
};

inline const VectorModule* LoadVectorModule(std::string& error) { return LoadModule<VectorModule>(error); }

}  // namespace streetmap
