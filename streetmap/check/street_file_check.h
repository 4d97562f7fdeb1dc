#pragma once
// A street file as mapdump reads it: what it refuses as errors, what it
// changes or drops (and what a rebuild from its text would change) as
// warnings.

#include <string>
#include <string_view>

#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"

namespace streetmap {

// Loads the bytes into the map (which comes empty) and reports. After an
// error the tables hold what was loaded before it.
void CheckStreetFile(std::string_view bytes, const std::string& fileName, StreetMap& map, DiagnosticList& report);

}  // namespace streetmap
