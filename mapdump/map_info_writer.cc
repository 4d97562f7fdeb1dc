#include "mapdump/map_info_writer.h"

#include "common/file_utils.h"
#include "common/map_info_codec.h"
#include "mapdump/program_data.h"

namespace mapdump {

bool WriteMapInfoLines(const street::MapInfo& info, street::RandomAccess& out) {
  char line[street::kMapInfoLineSize];
  for (int i = 0; i < street::kMapInfoLineCount; ++i) {
    std::size_t length = street::FormatMapInfoLine(info, i, line);
    if (!out.Write(reinterpret_cast<const uint8_t*>(line), static_cast<int64_t>(length))) return false;
  }
  return true;
}

void WriteMapInfo(const char* outputName) {
  street::File output;
  if (!output.Open(outputName, street::OpenMode::create)) street::IoErrorExit(outputName);
  output.UseBuffer(textBuffer, sizeof textBuffer);
  // The lines reach the disk at the close, so a failed close is a failed write.
  if (!WriteMapInfoLines(mapInfo, output) || !output.Close()) {
    street::FatalExit("*** Problem writing inf file ***bye!");
  }
}

}  // namespace mapdump
