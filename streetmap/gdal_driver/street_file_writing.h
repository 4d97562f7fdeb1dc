#pragma once
// A street file made by GDAL (ogr2ogr -f StreetFile town.str roads.gpkg):
// the layers are gathered in memory as they come, and when the dataset is
// closed they are read and mapped as streetmap import reads and maps a
// layer, with import's choices as creation options, and the street file is
// written whole (with its .prj and .wld), or not at all.

#include <gdal_priv.h>

namespace streetmap {

// The dataset to write `path` into, or null after a CPLError that says why
// (an output that cannot take a street file, an unknown choice).
GDALDataset* CreateStreetFile(const char* path, char** options);

// The creation options, as GDAL lists them to its programs.
extern const char kStreetFileCreationOptions[];
extern const char kStreetFileLayerCreationOptions[];

}  // namespace streetmap
