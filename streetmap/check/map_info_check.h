#pragma once
// The map information file as mapgen reads it, with what it takes silently
// named: a line that does not hold its number, a title cut at 80, lines the
// file lacks, numbers outside their range.

#include <string>
#include <string_view>

#include "common/street_tables.h"
#include "streetmap/check/diagnostics.h"

namespace streetmap {

// The map information that mapgen takes from these bytes. An error when
// the values cannot be stored in a street file's parameter block.
street::MapInfo CheckMapInfo(std::string_view text, const std::string& fileName, DiagnosticList& report);

}  // namespace streetmap
