#pragma once

namespace mapgen {

// The map information phase: from the file named at the console, or the
// default values when it cannot be opened (an empty name included).
void ReadMapInfo();

}  // namespace mapgen
