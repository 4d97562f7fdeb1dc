/*
 * Fills mapInfo from the named file, line by line through lineReader, or with the defaults when
 * that file does not open.
 */
#include "mapgen/map_info_reader.h"

#include "common/file_system.h"
#include "common/map_info_codec.h"
#include "mapgen/program_data.h"

namespace mapgen {

void ReadMapInfo() {
  if (!textFile.Open(mapInfoName, street::OpenMode::read)) {
    mapInfo = street::DefaultMapInfo();
    return;
  }
  lineReader.Attach(textFile);
  mapInfo = street::ReadMapInfoLines(lineReader);
  lineReader.Detach();
  textFile.Close();
}

}  // namespace mapgen
