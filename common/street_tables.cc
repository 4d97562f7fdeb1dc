/*
 * Supplies fallback map information; the empty braces zero the rest of the title, which ends its
 * two spaces.
 */
#include "common/street_tables.h"

namespace street {

MapInfo DefaultMapInfo() {
  MapInfo info{};
  info.title[0] = ' ';
  info.title[1] = ' ';
  info.mileageScale = 1.0;
  info.boundary1 = 32000;
  info.boundary2 = 32000;
  info.travelCost = 0.25;
  info.mileage = 30.0;
  info.speedHighway = 10.0;
  info.speedSurface = 30.0;
  info.speedOther = 55.0;
  return info;
}

}  // namespace street
