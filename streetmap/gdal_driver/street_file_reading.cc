/*
 * Opens a street file as a read-only GDAL data set with two layers, the streets and a single row
 * of map information. OpenStreetFile reads the whole file into memory, parses it, adds the
 * coordinate system and transform found beside it, and converts everything to records before it
 * builds the layers. After that the layers make features from their own records and never go back
 * to the file. Each failure on the way is reported through CPLError and ends in a null data set,
 * with smart pointers freeing what was made so far.
 */
#include "streetmap/gdal_driver/street_file_reading.h"

#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/gis/ogr_dataset.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/code_page.h"
#include "streetmap/io/output_file.h"

namespace streetmap {
namespace {

// The object is reference counted, and features and definitions may hold it too. Release gives up
// one count and destroys it only with the last, where a plain delete would pull it away from them.
struct SrsReleaser {
  void operator()(OGRSpatialReference* srs) const {
    if (srs != nullptr) srs->Release();
  }
};
using SrsPtr = std::unique_ptr<OGRSpatialReference, SrsReleaser>;

// A feature definition, shared with GDAL by reference counts.
struct DefinitionReleaser {
  void operator()(OGRFeatureDefn* definition) const {
    if (definition != nullptr) definition->Release();
  }
};
using DefinitionPtr = std::unique_ptr<OGRFeatureDefn, DefinitionReleaser>;

DefinitionPtr MakeDefinition(const char* name) {
  DefinitionPtr definition(new OGRFeatureDefn(name));
  // A new definition starts with a count of 0. Without this reference, the first feature to be
  // destroyed would bring the count back to 0 and delete the definition under the layer.
  definition->Reference();
  return definition;
}

// The segments as line features: feature id i is segment i.
class StreetLayer final : public OGRLayer, public OGRGetNextFeatureThroughRaw<StreetLayer> {
  // Supplies GetNextFeature, which calls GetNextRawFeature until a feature passes the spatial and
  // attribute filters. The raw method therefore need not look at filters.
  DEFINE_GET_NEXT_FEATURE_THROUGH_RAW(StreetLayer)

 public:
  StreetLayer(std::vector<FeatureRecord> records, bool withAddresses, SrsPtr srs)
      : records_(std::move(records)), srs_(std::move(srs)), definition_(MakeDefinition(kStreetLayerName)) {
    SetDescription(kStreetLayerName);
    definition_->SetGeomType(wkbLineString);
    definition_->GetGeomFieldDefn(0)->SetSpatialRef(srs_.get());
    // Without addresses only the first kBaseFieldCount entries of kFeatureFields become fields.
    // MakeFeature loops to the same count, so a field's index in the definition is also its index
    // in that table.
    fieldCount_ = withAddresses ? kFeatureFieldCount : kBaseFieldCount;
    for (int i = 0; i < fieldCount_; ++i) {
      OGRFieldDefn field(kFeatureFields[i].name, kFeatureFields[i].isInteger ? OFTInteger : OFTString);
      definition_->AddFieldDefn(&field);
    }
  }

  OGRFeatureDefn* GetLayerDefn() override { return definition_.get(); }
  void ResetReading() override { next_ = 0; }

  // Looks up by index without touching next_, so random reads do not disturb a sequential pass.
  OGRFeature* GetFeature(GIntBig id) override {
    if (id < 0 || id >= static_cast<GIntBig>(records_.size())) return nullptr;
    return MakeFeature(static_cast<std::size_t>(id));
  }

  GIntBig GetFeatureCount(int force) override {
    // The number of records is the answer only while no filter is set; otherwise the base class
    // counts by reading. TestCapability promises a fast count under the same condition.
    if (m_poFilterGeom == nullptr && m_poAttrQuery == nullptr) return static_cast<GIntBig>(records_.size());
    return OGRLayer::GetFeatureCount(force);
  }

  using OGRLayer::GetExtent;
  OGRErr GetExtent(OGREnvelope* extent, int) override {
    if (records_.empty()) return OGRERR_FAILURE;
    *extent = OGREnvelope();
    // Both ends of each segment are merged, so direction does not matter: from 0, 5 to 10, 2 gives
    // x 0 to 10 and y 2 to 5. Filters are ignored.
    for (const FeatureRecord& record : records_) {
      for (const Point& point : {record.from, record.to}) extent->Merge(point.x, point.y);
    }
    return OGRERR_NONE;
  }

  int TestCapability(const char* capability) override {
    if (EQUAL(capability, OLCFastFeatureCount)) return m_poFilterGeom == nullptr && m_poAttrQuery == nullptr;
    return EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCFastGetExtent) ||
           EQUAL(capability, OLCStringsAsUTF8);
  }

 private:
  OGRFeature* GetNextRawFeature() {
    if (next_ >= records_.size()) return nullptr;
    return MakeFeature(next_++);
  }

  // The caller owns the feature returned. SetGeometryDirectly passes the line to the feature, so
  // the line must not be freed here.
  OGRFeature* MakeFeature(std::size_t index) const {
    const FeatureRecord& record = records_[index];
    auto* feature = new OGRFeature(definition_.get());
    feature->SetFID(static_cast<GIntBig>(index));
    auto* line = new OGRLineString();
    line->setNumPoints(2);
    line->setPoint(0, record.from.x, record.from.y);
    line->setPoint(1, record.to.x, record.to.y);
    line->assignSpatialReference(srs_.get());
    feature->SetGeometryDirectly(line);
    for (int i = 0; i < fieldCount_; ++i) SetRecordField(*feature, i, kFeatureFields[i].field, record);
    return feature;
  }

  std::vector<FeatureRecord> records_;
  SrsPtr srs_;
  DefinitionPtr definition_;
  int fieldCount_ = 0;
  std::size_t next_ = 0;
};

// The map information, one row of no geometry: the fields and texts of
// export's map_info table.
class MapInfoLayer final : public OGRLayer, public OGRGetNextFeatureThroughRaw<MapInfoLayer> {
  DEFINE_GET_NEXT_FEATURE_THROUGH_RAW(MapInfoLayer)

 public:
  explicit MapInfoLayer(const MapInfoRow& row) : row_(row), definition_(MakeDefinition(kMapInfoLayerName)) {
    SetDescription(kMapInfoLayerName);
    definition_->SetGeomType(wkbNone);
    for (const MapInfoFieldSpec& entry : kMapInfoFields) {
      OGRFieldDefn field(entry.name, entry.kind == MapInfoKind::integer ? OFTInteger : OFTString);
      definition_->AddFieldDefn(&field);
    }
  }

  OGRFeatureDefn* GetLayerDefn() override { return definition_.get(); }
  void ResetReading() override { done_ = false; }
  // The single row has feature id 0, the id that MakeRow sets.
  OGRFeature* GetFeature(GIntBig id) override { return id == 0 ? MakeRow() : nullptr; }
  int TestCapability(const char* capability) override {
    return EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCStringsAsUTF8) ||
           (EQUAL(capability, OLCFastFeatureCount) && m_poAttrQuery == nullptr);
  }

 private:
  OGRFeature* GetNextRawFeature() {
    // done_ stands in for a cursor: the row is given once, then null until ResetReading.
    if (done_) return nullptr;
    done_ = true;
    return MakeRow();
  }

  OGRFeature* MakeRow() const {
    auto* feature = new OGRFeature(definition_.get());
    feature->SetFID(0);
    for (int i = 0; i < kMapInfoFieldCount; ++i) {
      const MapInfoFieldSpec& entry = kMapInfoFields[i];
      // The same test chose the field's type in the constructor; the two must stay in step for
      // values to suit their fields.
      if (entry.kind == MapInfoKind::integer) {
        feature->SetField(i, static_cast<int>(row_.values[entry.value]));
      } else {
        feature->SetField(i, MapInfoFieldText(row_, entry).c_str());
      }
    }
    return feature;
  }

  MapInfoRow row_;
  DefinitionPtr definition_;
  bool done_ = false;
};

// Owns its layers; GetLayer lends out a bare pointer that is valid only as long as the data set
// lives.
class StreetFileDataset final : public GDALDataset {
 public:
  void AddLayer(std::unique_ptr<OGRLayer> layer) { layers_.push_back(std::move(layer)); }
  int GetLayerCount() override { return static_cast<int>(layers_.size()); }
  OGRLayer* GetLayer(int index) override {
    return index < 0 || index >= GetLayerCount() ? nullptr : layers_[index].get();
  }
  int TestCapability(const char*) override { return FALSE; }

 private:
  std::vector<std::unique_ptr<OGRLayer>> layers_;
};

// The message goes in as an argument, not as the format, so a percent sign in a path is printed as
// it stands.
void Fail(const std::string& message) { CPLError(CE_Failure, CPLE_AppDefined, "%s", message.c_str()); }

// A whole file through GDAL's file system, within the input limit of every
// command. Empty with `error` set when it cannot be read.
std::optional<std::string> ReadVsiFile(const std::string& path, VSILFILE* open, std::string& error) {
  // A handle passed in stays the caller's and is left open; only one opened here is closed below.
  // `error` must be empty on entry, because any text in it counts as failure at the end.
  VSILFILE* file = open != nullptr ? open : VSIFOpenL(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot be opened";
    return std::nullopt;
  }
  // GDAL has already read the header through a handle it passes in, so reading must go back to the
  // start.
  VSIFSeekL(file, 0, SEEK_SET);
  std::string bytes;
  char block[1 << 16];
  std::size_t got = 0;
  while ((got = VSIFReadL(block, 1, sizeof block, file)) > 0) {
    bytes.append(block, got);
    // Checked after each block, so an oversized file is given up at most one block past the limit
    // and is never held whole.
    if (bytes.size() > static_cast<std::size_t>(kInputSizeLimit)) {
      error = path + ": File too large (more than " + std::to_string(kInputSizeLimit) + " bytes)";
      break;
    }
  }
  // A read of 0 bytes means either the end or a failure. Without the end-of-file test, a broken
  // read would pass for a shorter file.
  if (error.empty() && VSIFEofL(file) == 0) error = path + ": cannot be read";
  if (open == nullptr) VSIFCloseL(file);
  if (!error.empty()) return std::nullopt;
  return bytes;
}

bool Exists(const std::string& path) {
  VSIStatBufL status;
  return VSIStatL(path.c_str(), &status) == 0;
}

// The georeference beside the map, as export reads it: town.prj (unless a
// Shapefile of that name owns it) and town.wld. False with the reason.
bool ReadCompanions(const std::string& mapPath, std::optional<std::string>& wkt, GeoTransform& transform,
                    std::string& error) {
  const CompanionNames names = CompanionsOf(mapPath);
  // Swaps the four characters of the extension: town.prj gives town.shp.
  const std::string shapefile = names.prj.substr(0, names.prj.size() - 4) + ".shp";
  if (Exists(names.prj) && !Exists(shapefile)) {
    std::optional<std::string> text = ReadVsiFile(names.prj, nullptr, error);
    if (!text) return false;
    // Strips line ends and blanks from the end, so a file of nothing else is reported as empty and
    // not as bad WKT.
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) {
      text->pop_back();
    }
    if (text->empty()) {
      error = names.prj + ": empty, where the map's coordinate system (WKT) belongs";
      return false;
    }
    wkt = *text;
  }
  // With no world file the transform keeps the value the caller gave it, and that is no error.
  if (Exists(names.wld)) {
    std::optional<std::string> text = ReadVsiFile(names.wld, nullptr, error);
    if (!text) return false;
    if (!ParseWorldFile(*text, transform, error) || !CheckGeoTransform(transform, error)) {
      error = names.wld + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace

int IdentifyStreetFile(GDALOpenInfo* openInfo) {
  // There is no file handle for a directory or a file that could not be opened, and so no header
  // to judge.
  if (openInfo->fpL == nullptr || openInfo->nHeaderBytes <= 0) return FALSE;
  const std::string_view header(reinterpret_cast<const char*>(openInfo->pabyHeader),
                                static_cast<std::size_t>(openInfo->nHeaderBytes));
  return IsStreetFile(header) ? TRUE : FALSE;
}

GDALDataset* OpenStreetFile(GDALOpenInfo* openInfo) {
  if (!IdentifyStreetFile(openInfo)) return nullptr;
  const std::string path = openInfo->pszFilename;
  // Refused only after the file is recognised, so that other drivers still get their turn with
  // files of other kinds.
  if (openInfo->eAccess == GA_Update) {
    Fail(path + ": a street file is written whole, never updated in place; without -update, -append and "
                "-overwrite, ogr2ogr -f StreetFile replaces it whole");
    return nullptr;
  }
  std::string error;
  const char* encoding = CSLFetchNameValueDef(openInfo->papszOpenOptions, "ENCODING", kDefaultCodePage);
  std::unique_ptr<CodePage> codePage = CodePage::Open(encoding, error);
  if (!codePage) {
    Fail("ENCODING=" + std::string(encoding) + ": " + error);
    return nullptr;
  }
  // Hands over the handle GDAL already has open; it remains the property of openInfo.
  std::optional<std::string> bytes = ReadVsiFile(path, openInfo->fpL, error);
  if (!bytes) {
    Fail(error);
    return nullptr;
  }
  DiagnosticList report;
  StreetMap map = ReadStreetFileMap(*bytes, path, report);
  if (report.ErrorCount() > 0) {
    // Only the first error is passed on, and warnings not at all; a map with any error gives no
    // data set.
    for (const Diagnostic& diagnostic : report.Items()) {
      if (diagnostic.severity == Severity::error) {
        Fail(FormatDiagnostic(diagnostic));
        break;
      }
    }
    return nullptr;
  }
  std::optional<std::string> wkt;
  GeoTransform transform;
  if (!ReadCompanions(path, wkt, transform, error)) {
    Fail(error);
    return nullptr;
  }
  SrsPtr srs(new OGRSpatialReference());
  // Without a .prj file the built-in WKT for plain map units is read instead.
  if (srs->importFromWkt(wkt ? wkt->c_str() : kMapUnitsSrsWkt) != OGRERR_NONE) {
    Fail(CompanionsOf(path).prj + ": not a coordinate system (WKT) that GDAL reads");
    return nullptr;
  }
  // Keeps x before y, as the points are stored. Otherwise a system defined with latitude first
  // would have its coordinates taken as swapped.
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

  auto dataset = std::make_unique<StreetFileDataset>();
  dataset->SetDescription(path.c_str());
  // An address anywhere in the map gives every street the address fields. The coordinate system
  // moves into the layer and must not be used here afterwards.
  dataset->AddLayer(std::make_unique<StreetLayer>(MapToFeatures(map, *codePage, transform), !map.addresses.empty(),
                                                  std::move(srs)));
  dataset->AddLayer(std::make_unique<MapInfoLayer>(MapInfoToRow(map.info, *codePage)));
  // GDAL takes over the data set and destroys it on closing, layers included.
  return dataset.release();
}

}  // namespace streetmap
