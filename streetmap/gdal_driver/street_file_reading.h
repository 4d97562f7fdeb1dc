#pragma once
// A street file opened by GDAL: the layer streets, one line feature per
// segment with the fields of streetmap export, and the layer map_info, one
// row of the map information, as export writes them to a GeoPackage. The
// bytes are read by the street file reader of every command; the features
// come from the feature mapping, placed by the georeference beside the
// file (town.prj, town.wld) where it is there.

#include <gdal_priv.h>

namespace streetmap {

// Whether GDAL's open is of a street file: the header as mapdump takes it.
int IdentifyStreetFile(GDALOpenInfo* openInfo);

// The dataset of the street file, or null after a CPLError that says why
// (a file that is no street file, an update, a damaged file or companion).
GDALDataset* OpenStreetFile(GDALOpenInfo* openInfo);

}  // namespace streetmap
