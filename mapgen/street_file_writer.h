#pragma once

namespace mapgen {

// The writing phase: the street file from the tables and the map
// information, then "mapgen.tmp" appended when address information is
// wanted. 0 when that append failed, 1 otherwise.
int WriteStreetFile();

}  // namespace mapgen
