// The GDAL driver StreetFile, loaded by GDAL from its plugin directory as
// ogr_StreetFile.so. GDALRegister_StreetFile adds the driver once; GDAL's
// loader looks for RegisterOGRStreetFile in a plugin named ogr_*, which
// calls it.
#include <gdal_priv.h>

#include "streetmap/gdal_driver/street_file_reading.h"
#include "streetmap/gdal_driver/street_file_writing.h"

namespace {

constexpr char kDriverName[] = "StreetFile";

// GDAL's one create callback serves raster and vector formats alike. A vector data set is asked
// for with zero bands, so the sizes and the pixel type carry nothing and are ignored.
GDALDataset* Create(const char* path, int, int, int bands, GDALDataType, char** options) {
  if (bands != 0) {
    CPLError(CE_Failure, CPLE_NotSupported, "%s: a street file holds no raster bands", path);
    return nullptr;
  }
  return streetmap::CreateStreetFile(path, options);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GDALRegister_StreetFile() {
  // Refuses to register when the running GDAL does not match the headers this plugin was built
  // against, since the C++ classes used here would then differ in layout.
  if (!GDAL_CHECK_VERSION(kDriverName)) return;
  // Makes a second call harmless, whichever of the two entry points it comes through.
  if (GDALGetDriverByName(kDriverName) != nullptr) return;
  auto* driver = new GDALDriver();
  driver->SetDescription(kDriverName);
  driver->SetMetadataItem(GDAL_DCAP_VECTOR, "YES");
  driver->SetMetadataItem(GDAL_DCAP_CREATE_LAYER, "YES");
  driver->SetMetadataItem(GDAL_DMD_LONGNAME, "street file of mapgen and streetmap (version 1.0 or 2.0)");
  driver->SetMetadataItem(GDAL_DMD_EXTENSION, "str");
  driver->SetMetadataItem(GDAL_DMD_HELPTOPIC, "streetfile(5), streetmap(1)");
  // Tells GDAL that paths of its virtual file systems, such as /vsimem/, are accepted.
  driver->SetMetadataItem(GDAL_DCAP_VIRTUALIO, "YES");
  driver->SetMetadataItem(GDAL_DMD_CREATIONFIELDDATATYPES, "Integer Integer64 Real String");
  driver->SetMetadataItem(GDAL_DMD_OPENOPTIONLIST,
                          "<OpenOptionList>"
                          "<Option name='ENCODING' type='string' default='CP437' "
                          "description='the code page of the names'/>"
                          "</OpenOptionList>");
  driver->SetMetadataItem(GDAL_DMD_CREATIONOPTIONLIST, streetmap::kStreetFileCreationOptions);
  driver->SetMetadataItem(GDAL_DS_LAYER_CREATIONOPTIONLIST, streetmap::kStreetFileLayerCreationOptions);
  driver->pfnIdentify = streetmap::IdentifyStreetFile;
  driver->pfnOpen = streetmap::OpenStreetFile;
  driver->pfnCreate = Create;
  // From here the driver manager owns the driver, so it is not deleted here; everything must be
  // set before this call.
  GetGDALDriverManager()->RegisterDriver(driver);
}

extern "C" __attribute__((visibility("default"))) void RegisterOGRStreetFile() { GDALRegister_StreetFile(); }
