/*
 * Turns a MapInfo into six text lines and back, with the line number choosing the format or the
 * parse. Writing formats a line with a plain LF and passes it through WithCrLf; reading starts
 * from the defaults and lets each line overwrite its own fields. The whole-text functions are
 * built on the single-line ones.
 */
#include "common/map_info_codec.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/line_ends.h"
#include "common/text_numbers.h"
#include "common/text_utils.h"

namespace street {

std::size_t FormatMapInfoLine(const MapInfo& info, int line, char (&out)[kMapInfoLineSize]) {
  char text[kMapInfoLineSize];
  int length = -1;
  switch (line) {
    case 0: {
      std::string_view title = FieldText(info.title, kTitleSize);
      // The precision bounds the title, because a string_view need not be followed by a zero byte.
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
  // snprintf gives the length that the whole text needs, even when it stored less, so the length
  // is held to what the buffer has.
  std::size_t size = static_cast<std::size_t>(length) < sizeof text ? static_cast<std::size_t>(length)
                                                                     : sizeof text - 1;
  return WithCrLf(std::string_view(text, size), out, sizeof out);
}

void FormatMapInfoText(const MapInfo& info, std::string& out) {
  char line[kMapInfoLineSize];
  for (int i = 0; i < kMapInfoLineCount; ++i) out.append(line, FormatMapInfoLine(info, i, line));
}

void ParseMapInfoLine(int line, std::string_view text, MapInfo& info) {
  text = text.substr(0, text.find('\0'));
  switch (line) {
    case 0: {
      // Clearing the whole field removes the old title and supplies the zero byte, since at most
      // 80 of the 96 bytes are then filled.
      std::memset(info.title, 0, sizeof info.title);
      std::string_view title = text.substr(0, text.find_first_of("\r\n"));
      if (title.size() > kTitleMaxStored) title = title.substr(0, kTitleMaxStored);
      std::memcpy(info.title, title.data(), title.size());
      break;
    }
    case 1: info.mileageScale = ConvertReal(text); break;
    case 2: {
      std::size_t pos = 0;
      // Both are set to 0 first, so a line with just "120" gives 120 and 0 and keeps no earlier
      // boundary.
      info.boundary1 = info.boundary2 = 0;
      if (ScanInt16(text, pos, info.boundary1)) {
        SkipWhitespace(text, pos);
        ScanInt16(text, pos, info.boundary2);
      }
      break;
    }
    case 3: info.travelCost = ConvertReal(text); break;
    case 4: info.mileage = ConvertReal(text); break;
    case 5: {
      std::size_t pos = 0;
      double* speeds[] = {&info.speedHighway, &info.speedSurface, &info.speedOther};
      for (double* speed : speeds) *speed = 0.0;
      for (double* speed : speeds) {
        // The first value that fails ends the scan: "10.00 30.00" sets two speeds and leaves the
        // third at 0.
        if (!ScanReal(text, pos, *speed)) break;
        SkipWhitespace(text, pos);
      }
      break;
    }
    default: break;
  }
}

MapInfo ReadMapInfoLines(LineReader& reader) {
  MapInfo info = DefaultMapInfo();
  char line[kMapInfoReadLineSize];
  for (int i = 0; i < kMapInfoLineCount; ++i) {
    // A line longer than the buffer gives its start; the rest is skipped.
    if (reader.ReadLine(line, sizeof line) != LineStatus::readError) ParseMapInfoLine(i, line, info);
  }
  return info;
}

MapInfo ParseMapInfoText(std::span<const uint8_t> bytes) {
  MemoryByteSource source(bytes);
  uint8_t chunk[4096];
  LineReader reader(chunk);
  reader.Attach(source);
  return ReadMapInfoLines(reader);
}

}  // namespace street
