#pragma once
// Line layers of GIS formats, read and written through GDAL/OGR. The only
// module that sees GDAL's types: the rest of streetmap speaks of feature
// records, source features and map information rows (feature_mapping.h).
// Built as the module streetmap-gis.so; the commands reach these functions
// through gis_module.h, so that only they load GDAL.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

inline constexpr char kStreetLayerName[] = "streets";
inline constexpr char kMapInfoLayerName[] = "map_info";

// GDAL's vector driver for an output: the one named (`-f`, GDAL's driver
// name, any case), or the one the output's extension calls for. False with
// the reason when there is none or it cannot create files.
bool FindOutputDriver(const std::string& outputPath, const std::string& requested,
                      std::string& driverName, std::string& error);

struct LayerExport {
  std::string fileName;     // the output's own name, which GDAL's writers go by (roads.shp)
  std::string existing;     // a GeoPackage to add the layer to; empty: a new file
  std::string layerName = kStreetLayerName;
  bool overwrite = false;   // replace a layer of that name (and its map information) in `existing`
  std::string driverName;   // from FindOutputDriver
  std::string assignedSrs;  // --a-srs (EPSG code, PROJ string or WKT); empty: map units
  std::string assignedSrsFile;  // the map's .prj that gave assignedSrs, for messages; empty: --a-srs
  std::string targetSrs;    // --t-srs; empty: no reprojection
  bool withAddresses = false;
  MapInfoRow mapInfo;
  // The layer's fields: export's, one feature a segment; export's and the
  // segments a merged run holds (import reads it back as the same map); or
  // the roads of a tile directory: name, class (a class word), tile and
  // segments.
  enum class Schema { segments, runs, roads };
  Schema schema = Schema::segments;
};

// A file that a writer made: its name (roads.shp, roads.dbf ...) and bytes.
struct WrittenFile {
  std::string name;
  std::string bytes;
};

// The table of a GeoPackage that holds a layer's map information:
// map_info for the layer streets, NAME_map_info for the layer NAME.
std::string MapInfoTableOf(const std::string& layerName);

// Writes one line feature per record, in order, with the export's fields,
// and the map information where the format keeps it: a map_info table
// (GeoPackage), a foreign member (GeoJSON), the layer's metadata elsewhere.
// GDAL writes in memory, never on disk: `files` receives every file of the
// result (a Shapefile's set, the whole updated GeoPackage), the file of the
// output's own name first. False with the reason.
bool WriteLineLayer(const LayerExport& request, const std::vector<FeatureRecord>& records,
                    std::vector<WrittenFile>& files, std::string& error);

// What export needs to know of a driver's output, so that it names no
// driver: the checks before any work, where the bytes go, the notes after.
struct OutputDriverTraits {
  std::string formatName;       // for messages: "a GeoPackage", or the driver's name
  bool needsFile = false;       // cannot be streamed into a pipe or a device
  bool binary = true;           // not for a terminal
  bool addsToExisting = false;  // an existing file keeps its other layers (a GeoPackage)
  bool shapefileSet = false;    // a Shapefile's set: old members the new set lacks go
  bool dropsEndBlanks = false;  // texts lose the blanks at either end
  bool keepsMapInfo = false;
  int listFieldWidth = 0;       // the characters the fields tile and segments hold (a dBase 254); 0: any
};

// The traits of the driver that FindOutputDriver named; a driver this
// module does not know is taken for a streamable binary format that keeps
// no map information.
OutputDriverTraits DescribeOutputDriver(const std::string& driverName);

struct LayerImport {
  std::string path;
  std::string layerName;   // --layer; empty: "streets", else the first layer with geometry
  std::string where;       // --where, an attribute filter in the layer's query language
  std::string nameField;   // --name-field; empty: "name"
  std::string classField;  // --class-field; empty: "class" where the layer has it
  std::string sourceSrs;   // --s-srs: the layer's system, over its own; empty: its own
  std::string targetSrs;   // --t-srs
  // --bbox: only what lies in the box, lines cut at its edges, in the
  // layer's system before any reprojection; with --bbox-srs the box is in
  // that system, and its extent in the layer's is used.
  std::optional<Box> bbox;
  std::string bboxSrs;
  // Told the share of the features read, 0 to 1, where the layer knows
  // their count beforehand; empty: not told.
  std::function<void(double)> progress;
  // --fit without --t-srs: a layer in longitude and latitude is first
  // projected into the local metric system of its extent (georeference.h).
  bool projectLonLat = false;
};

struct LineLayer {
  std::string layerName;
  bool exportSchema = false;    // the fields export writes: map units whatever the SRS says
  bool geographic = false;      // longitude and latitude, after --t-srs where given
  std::string srsName;          // for messages; empty when the layer has none
  // The system of the coordinates read, as WKT (one line, as a Shapefile's
  // .prj); empty when the layer has none or is in a street file's map units.
  std::string srsWkt;
  // The local system the vertices were projected into (projectLonLat), and
  // the one they came from; empty when they were not.
  std::string localSystem;
  std::string lonLatSystem;
  std::optional<MapInfoRow> mapInfo;
  std::string classField;       // the field the classes come from; empty: none, every class 0
  std::string idField;          // the field of the layer's own ids (@id, id, osm_id); empty: none
  bool geometryFilter = false;  // --where kLinesOnlyFilter works here (tried only for a layer
                                // with features that are not lines)
  std::vector<SourceFeature> features;
};

// Reads every feature of the layer that passes the filter, in the layer's
// order; LineString and MultiLineString give their vertices (a part each),
// any other geometry is marked so that the mapping refuses or skips it with
// the feature's id. A layer without the name field is refused with its
// fields named.
bool ReadLineLayer(const LayerImport& request, LineLayer& layer, std::string& error);

}  // namespace streetmap
