// Any bytes opened by GDAL as a file of the StreetFile driver: no crash;
// the driver takes exactly the street files that the street file reader
// takes, and then gives one feature per segment, in order, each a line of
// two vertices, found again by its id, all of them inside the layer's
// extent, and one map_info row.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"

extern "C" void GDALRegister_StreetFile();

namespace {

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
struct FeatureDeleter {
  void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;

constexpr char kPath[] = "/vsimem/fuzz.str";

void CheckStreets(OGRLayer& streets, int segments) {
  // What the layer says it does, it does: counts at once unfiltered, reads
  // by id, writes nothing.
  FUZZ_CHECK(streets.TestCapability(OLCFastFeatureCount) && streets.TestCapability(OLCRandomRead) &&
             streets.TestCapability(OLCFastGetExtent));
  FUZZ_CHECK(!streets.TestCapability(OLCSequentialWrite) && !streets.TestCapability(OLCRandomWrite) &&
             !streets.TestCapability(OLCCreateField) && !streets.TestCapability(OLCDeleteFeature));
  FUZZ_CHECK(streets.GetFeatureCount() == segments);
  OGREnvelope extent;
  const bool hasExtent = streets.GetExtent(&extent) == OGRERR_NONE;
  FUZZ_CHECK(hasExtent == (segments > 0));
  streets.ResetReading();
  int read = 0;
  while (FeaturePtr feature{streets.GetNextFeature()}) {
    FUZZ_CHECK(feature->GetFID() == read);
    FUZZ_CHECK(feature->GetFieldAsInteger("segment") == read);
    const OGRGeometry* geometry = feature->GetGeometryRef();
    FUZZ_CHECK(geometry != nullptr && wkbFlatten(geometry->getGeometryType()) == wkbLineString);
    const OGRLineString* line = geometry->toLineString();
    FUZZ_CHECK(line->getNumPoints() == 2);
    for (int i = 0; i < 2; ++i) {
      FUZZ_CHECK(extent.MinX <= line->getX(i) && line->getX(i) <= extent.MaxX);
      FUZZ_CHECK(extent.MinY <= line->getY(i) && line->getY(i) <= extent.MaxY);
    }
    ++read;
  }
  FUZZ_CHECK(read == segments);
  FeaturePtr past{streets.GetFeature(segments)};
  FUZZ_CHECK(!past);
  if (segments > 0) {
    FeaturePtr last{streets.GetFeature(segments - 1)};
    FUZZ_CHECK(last && last->GetFID() == segments - 1);
    // A filter over the whole extent keeps every feature.
    streets.SetSpatialFilterRect(extent.MinX, extent.MinY, extent.MaxX, extent.MaxY);
    FUZZ_CHECK(!streets.TestCapability(OLCFastFeatureCount));
    FUZZ_CHECK(streets.GetFeatureCount() == segments);
    streets.SetSpatialFilter(nullptr);
    // An attribute filter that every feature passes, and one that none does.
    FUZZ_CHECK(streets.SetAttributeFilter("segment >= 0") == OGRERR_NONE);
    FUZZ_CHECK(streets.GetFeatureCount() == segments);
    FUZZ_CHECK(streets.SetAttributeFilter("segment < 0") == OGRERR_NONE);
    FUZZ_CHECK(streets.GetFeatureCount() == 0);
    streets.SetAttributeFilter(nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALRegister_StreetFile();
    return true;
  }();
  FUZZ_CHECK(registered);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  streetmap::DiagnosticList report;
  bool readable = false;
  int segments = 0;
  if (streetmap::IsStreetFile(bytes)) {
    const streetmap::StreetMap map = streetmap::ReadStreetFileMap(bytes, kPath, report);
    readable = report.ErrorCount() == 0;
    if (readable) segments = map.SegmentCount();
  }

  // GDAL reads the bytes where they are; the file is only a name for them.
  VSIFCloseL(VSIFileFromMemBuffer(kPath, const_cast<GByte*>(data), static_cast<vsi_l_offset>(size), FALSE));
  const char* const drivers[] = {"StreetFile", nullptr};
  std::unique_ptr<GDALDataset, DatasetCloser> dataset(
      GDALDataset::Open(kPath, GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
  FUZZ_CHECK(static_cast<bool>(dataset) == readable);
  if (dataset) {
    FUZZ_CHECK(dataset->GetLayerCount() == 2);
    CheckStreets(*dataset->GetLayerByName("streets"), segments);
    OGRLayer* info = dataset->GetLayerByName("map_info");
    FUZZ_CHECK(info != nullptr && info->GetFeatureCount() == 1);
    dataset.reset();
  }
  VSIUnlink(kPath);
  return 0;
}
