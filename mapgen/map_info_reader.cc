#include "mapgen/map_info_reader.h"

#include <cstring>
#include <string_view>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/text_numbers.h"
#include "mapgen/program_data.h"

namespace mapgen {
namespace {

// One line into the buffer; false when the read failed. A line longer than
// the buffer gives its start; the rest of it is skipped.
bool LineCame(LineReader& reader, char (&line)[kInfoLineBufferSize]) {
  return reader.ReadLine(line, sizeof line) != LineStatus::readError;
}

}  // namespace

street::MapInfo ReadMapInfoLines(LineReader& reader) {
  const street::MapInfo defaults = street::DefaultMapInfo();
  street::MapInfo info = defaults;
  char line[kInfoLineBufferSize];

  if (LineCame(reader, line)) {
    std::memset(info.title, 0, sizeof info.title);
    std::string_view text(line);
    std::size_t end = text.find_first_of("\r\n");
    if (end != std::string_view::npos) text = text.substr(0, end);
    if (text.size() > street::kTitleMaxStored) text = text.substr(0, street::kTitleMaxStored);
    std::memcpy(info.title, text.data(), text.size());
  }
  if (LineCame(reader, line)) info.mileageScale = street::ConvertReal(line);
  if (LineCame(reader, line)) {
    std::string_view text(line);
    std::size_t pos = 0;
    info.boundary1 = info.boundary2 = 0;
    if (street::ScanInt16(text, pos, info.boundary1)) {
      street::SkipWhitespace(text, pos);
      street::ScanInt16(text, pos, info.boundary2);
    }
  }
  if (LineCame(reader, line)) info.travelCost = street::ConvertReal(line);
  if (LineCame(reader, line)) info.mileage = street::ConvertReal(line);
  if (LineCame(reader, line)) {
    std::string_view text(line);
    std::size_t pos = 0;
    double* speeds[] = {&info.speedHighway, &info.speedSurface, &info.speedOther};
    for (double* speed : speeds) *speed = 0.0;
    for (double* speed : speeds) {
      if (!street::ScanReal(text, pos, *speed)) break;
      street::SkipWhitespace(text, pos);
    }
  }
  return info;
}

void ReadMapInfo() {
  if (!street::FileExists(mapInfoName)) {
    mapInfo = street::DefaultMapInfo();
    return;
  }
  lineReader.Open(mapInfoName);
  mapInfo = ReadMapInfoLines(lineReader);
  lineReader.Close();
}

}  // namespace mapgen
