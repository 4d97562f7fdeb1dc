#pragma once
// What the GDAL driver of street files (streetmap/gdal_driver) shares with
// ogr_layer: import's reading of a line layer over a dataset already open,
// the system of map units, and the texts of a map_info table. Names GDAL's
// dataset only, for code that sees GDAL itself.

#include <string>

#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/ogr_layer.h"

class GDALDataset;
class OGRFeature;

namespace streetmap {

// Map units: a local system of no place on the earth, the one export gives
// a map that nothing places.
inline constexpr char kMapUnitsSrsWkt[] =
    "LOCAL_CS[\"streetmap map units\",LOCAL_DATUM[\"street map\",32767],"
    "UNIT[\"map unit\",1],AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]";

// ReadLineLayer over `dataset`, already open (request.path names it in
// messages); its errors are collected as ReadLineLayer's.
bool ReadDatasetLineLayer(GDALDataset& dataset, const LayerImport& request, LineLayer& layer,
                          std::string& error);

// A field of a map_info table as export writes it: the title, an integer's
// or a real's shortest exact text.
std::string MapInfoFieldText(const MapInfoRow& row, const MapInfoFieldSpec& field);

// Sets the feature's field `index`, the layer's field for `field`, to the
// record's value, as export does.
void SetRecordField(OGRFeature& feature, int index, FeatureField field, const FeatureRecord& record);

}  // namespace streetmap
