#pragma once

namespace mapgen {

// The reading phase: the street text file into the tables and "mapgen.tmp".
void ReadStreetText();

}  // namespace mapgen
