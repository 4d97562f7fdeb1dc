// Any bytes as a tile directory's index: read without a fault, or refused
// with a reason; an index read names each file once, as a plain name, with
// finite numbers, and reads back the same after it is written. The same
// bytes as the vertices of a few lines, split with small limits: every
// tile within the limits and within its square, and every segment of the
// lines in a tile.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "streetmap/tiles/tile_index.h"
#include "streetmap/tiles/tile_split.h"

namespace {

void CheckIndex(std::string_view text) {
  streetmap::TileIndex index;
  std::string error;
  if (!streetmap::ReadTileIndex(text, index, error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  std::set<std::string> files;
  for (const streetmap::TileEntry& tile : index.tiles) {
    FUZZ_CHECK(!tile.file.empty() && tile.file != "." && tile.file != "..");
    FUZZ_CHECK(tile.file.find('/') == std::string::npos);
    FUZZ_CHECK(files.insert(tile.file).second);
    for (double value : {tile.extent.xMin, tile.extent.yMin, tile.extent.xMax, tile.extent.yMax, tile.transform.x0,
                         tile.transform.y0, tile.transform.scale}) {
      FUZZ_CHECK(std::isfinite(value));
    }
    FUZZ_CHECK(tile.transform.scale != 0);
    FUZZ_CHECK(tile.segments >= 0 && tile.names >= 0);
  }
  streetmap::TileIndex again;
  FUZZ_CHECK(streetmap::ReadTileIndex(streetmap::WriteTileIndex(index), again, error));
  FUZZ_CHECK(again.title == index.title && again.coordinateSystem == index.coordinateSystem);
  FUZZ_CHECK(again.tiles.size() == index.tiles.size());
  for (std::size_t i = 0; i < index.tiles.size(); ++i) {
    const streetmap::TileEntry& a = index.tiles[i];
    const streetmap::TileEntry& b = again.tiles[i];
    FUZZ_CHECK(a.file == b.file && a.segments == b.segments && a.names == b.names);
    FUZZ_CHECK(a.extent.xMin == b.extent.xMin && a.extent.yMax == b.extent.yMax);
    FUZZ_CHECK(a.transform.x0 == b.transform.x0 && a.transform.scale == b.transform.scale);
  }
}

void CheckSplit(const uint8_t* data, std::size_t size) {
  FuzzBytes bytes(data, size);
  const int segmentLimit = 1 + bytes.Byte() % 8;
  const int nameLimit = 1 + bytes.Byte() % 4;
  std::vector<streetmap::SourceFeature> features;
  int segments = 0;
  while (!bytes.Empty() && features.size() < 16) {
    streetmap::SourceFeature feature;
    auto& name = feature.values[static_cast<int>(streetmap::FeatureRole::name)];
    name.kind = streetmap::FieldValue::Kind::text;
    name.text = std::string(1, static_cast<char>('a' + bytes.Byte() % 6));
    std::vector<streetmap::Point> line;
    const int vertices = 2 + bytes.Byte() % 12;
    for (int v = 0; v < vertices; ++v) line.push_back({bytes.Byte() * 0.5, bytes.Byte() * 0.5});
    segments += vertices - 1;
    feature.lines.push_back(line);
    features.push_back(feature);
  }
  if (features.empty()) return;
  const streetmap::Box square = streetmap::SplitSquare(streetmap::Box{0, 0, 127.5, 127.5, false});
  const streetmap::SplitOutcome split =
      streetmap::SplitIntoTiles(features, square, streetmap::TileLimits{segmentLimit, nameLimit});
  if (!split.ok) {
    FUZZ_CHECK(!split.refusal.empty() && split.tiles.empty());
    return;
  }
  int inTiles = 0;
  for (const streetmap::Tile& tile : split.tiles) {
    FUZZ_CHECK(tile.segments <= segmentLimit && tile.names <= nameLimit);
    int counted = 0;
    std::set<std::string> names;
    for (const streetmap::SourceFeature& feature : tile.features) {
      names.insert(feature.values[static_cast<int>(streetmap::FeatureRole::name)].text);
      for (const auto& line : feature.lines) {
        FUZZ_CHECK(line.size() >= 2);
        counted += static_cast<int>(line.size()) - 1;
        for (const streetmap::Point& p : line) {
          FUZZ_CHECK(p.x >= tile.extent.xMin && p.x <= tile.extent.xMax);
          FUZZ_CHECK(p.y >= tile.extent.yMin && p.y <= tile.extent.yMax);
        }
      }
    }
    FUZZ_CHECK(counted == tile.segments && static_cast<int>(names.size()) == tile.names);
    inTiles += counted;
  }
  // Each segment is in one tile, or cut into pieces that are.
  FUZZ_CHECK(inTiles >= segments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CheckIndex(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckSplit(data, size);
  return 0;
}
