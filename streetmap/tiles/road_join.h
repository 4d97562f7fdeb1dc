#pragma once
// A street file's segments as the roads a GIS user styles and labels once:
// runs of segments that join end to end, and a tile directory's runs joined
// again where the split cut them. Pure: records in, records out.

#include <span>
#include <string>
#include <vector>

#include "streetmap/gis/feature_mapping.h"
#include "streetmap/tiles/tile_index.h"

namespace streetmap {

// One record per run of consecutive segments that share their name entry,
// class and address fields and each start where the one before ends: its
// line every vertex of the run, its fields the first segment's, `segments`
// the run's segments ("12-15", "7"). The segments come in map order, as
// MapToFeatures gives them.
std::vector<FeatureRecord> MergeRuns(std::span<const FeatureRecord> segments);

// The runs of every tile (each with `tile` set to its entry's file and
// `segments` as "q01.str:12-15"), in tile order: a run that ends on an edge
// of its tile where a run of the same name and class of the tile beyond
// starts, within a map unit of the coarser of the two, goes on as that run
// (their name entries differ: the name and the class tell the road),
// so that each road the split cut is one record again. `tile` and
// `segments` then list every piece's, in order, joined by commas.
std::vector<FeatureRecord> JoinAcrossTiles(std::vector<FeatureRecord> runs, std::span<const TileEntry> tiles);

// A list of `tile` or `segments` cut to at most `width` characters for a
// field that holds no more (a dBase field's 254): its whole entries that
// fit, then ",..." to mark the cut. False, the list unchanged, when it fits.
bool CutList(std::string& list, std::size_t width);

}  // namespace streetmap
