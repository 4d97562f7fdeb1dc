#pragma once
// import --split: the layer cut into tiles that each fit a street file,
// written as a tile directory (tile_index.h) in one set.

#include <functional>
#include <string>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/code_page.h"

namespace streetmap {

struct SplitImport {
  std::string source;     // for messages
  std::string directory;  // --split DIR
  bool dryRun = false;
  ImportRules rules;      // the import's, placed by each tile's transform
  const CodePage* codePage = nullptr;
  street::MapInfo info{};  // the city's; each tile's title adds its place
  std::vector<std::string> inputs;
  // --snap and --simplify on a tile's features, in its map units, the cut
  // points on the edges of its square held still; gives the end points moved.
  std::function<std::size_t(std::vector<SourceFeature>&, ImportRules&, const Box&)> shape;
  std::string snapWords;  // --snap's "2 map units", for the count of ends moved; empty: no --snap
};

// Splits, maps and writes (or, for a dry run, lists) the tiles; the exit
// status, after printing what went wrong.
int RunSplitImport(const SplitImport& request, const LineLayer& layer);

}  // namespace streetmap
