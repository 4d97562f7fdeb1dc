// The module's side: the table of streetmap-vector.so, its only export.
#include "streetmap/draw/vector_module.h"

#include "streetmap/draw/font_measurer.h"

namespace streetmap {
namespace {

bool DrawSvgParts(const std::vector<MapPart>& parts, const std::string& title, const DrawOptions& options,
                  Drawing& drawing, std::string& error) {
  const FontFiles files = BuiltInFontFiles();
  std::unique_ptr<FontMeasurer> measurer = FontMeasurer::Open(files, error);
  if (measurer == nullptr) return false;
  DrawSvgPicture(parts, title, options, *measurer, files.family, drawing);
  // Can only be asked after drawing, because the texts are measured while the picture is laid out.
  // The drawing is cleared so that a caller falling back to another module gets no partial result.
  if (!measurer->MeasuredAll()) {
    error = "a text holds a letter that " + files.family + " lacks";
    drawing = Drawing{};
    return false;
  }
  return true;
}

bool DrawSvg(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
             const DrawOptions& options, Drawing& drawing, std::string& error) {
  return DrawSvgParts(PartsOfMap(map, texts, faults), texts.title, options, drawing, error);
}

}  // namespace
}  // namespace streetmap

// C linkage keeps the symbol name plain, so that it can be looked up as the text in kModule, and
// gives this const object external linkage. The values follow the member order of VectorModule.
extern "C" __attribute__((visibility("default"))) const streetmap::VectorModule StreetmapVectorModule{
    streetmap::VectorModule::kModule.version, &streetmap::DrawSvg, &streetmap::DrawSvgParts};
