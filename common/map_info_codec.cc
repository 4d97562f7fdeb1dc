#include "common/map_info_codec.h"

#include <cstdio>
#include <string_view>

#include "common/line_ends.h"
#include "common/text_utils.h"

namespace street {

std::size_t FormatMapInfoLine(const MapInfo& info, int line, char (&out)[kMapInfoLineSize]) {
  char text[kMapInfoLineSize];
  int length = -1;
  switch (line) {
    case 0: {
      std::string_view title = FieldText(info.title, kTitleSize);
      length = std::snprintf(text, sizeof text, "%.*s\n", static_cast<int>(title.size()), title.data());
      break;
    }
    case 1:
      length = std::snprintf(text, sizeof text, "%.2lf   (mileage scale) \n", info.mileageScale);
      break;
    case 2:
      length = std::snprintf(text, sizeof text, "%d %d  (boundaries) \n", info.boundary1, info.boundary2);
      break;
    case 3:
      length = std::snprintf(text, sizeof text, "%.2lf   (travel cost  $/mile) \n", info.travelCost);
      break;
    case 4:
      length = std::snprintf(text, sizeof text, "%.2lf   (mileage   mi/gal)\n", info.mileage);
      break;
    case 5:
      length = std::snprintf(text, sizeof text,
                             "%.2lf %.2lf %.2lf  (speed: Highway, surface street, other) \n",
                             info.speedHighway, info.speedSurface, info.speedOther);
      break;
    default: break;
  }
  out[0] = '\0';
  if (length < 0) return 0;
  std::size_t size = static_cast<std::size_t>(length) < sizeof text ? static_cast<std::size_t>(length)
                                                                     : sizeof text - 1;
  return WithCrLf(std::string_view(text, size), out, sizeof out);
}

}  // namespace street
