// The module's side: the table of the drawing functions, the only symbol
// that streetmap-draw.so exports.
#include "streetmap/draw/draw_module.h"

extern "C" __attribute__((visibility("default"))) const streetmap::DrawModule StreetmapDrawModule{
    streetmap::DrawModule::kModule.version, &streetmap::DrawMap, &streetmap::DrawMaps};
