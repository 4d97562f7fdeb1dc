// The module streetmap-gis.so: its table, its only symbol; everything else
// in it is hidden.
#include "streetmap/gis/gis_module.h"

extern "C" __attribute__((visibility("default"))) const streetmap::GisModule StreetmapGisModule{
    streetmap::GisModule::kModule.version, &streetmap::FindOutputDriver, &streetmap::WriteLineLayer,
    &streetmap::DescribeOutputDriver, &streetmap::ReadLineLayer};
