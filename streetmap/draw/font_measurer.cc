/*
 * Measures and splits text by shaping it with HarfBuzz in a regular and a bold face. Measure and
 * Shape both start with Set, which scales the face and leaves the glyphs in one shared buffer;
 * they then read the advances from it and take the line's height from LineOf. Since the buffer and
 * the scales are reused, each result must be read before the next Set.
 */
#include "streetmap/draw/font_measurer.h"

#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace streetmap {
namespace {

constexpr int kUnitsPerPixel = 1024;  // pango's units, in which it rounds

// A whole pixel, halves up: pango's rounding of each letter's advance.
int64_t RoundToPixel(int64_t units) { return (units + kUnitsPerPixel / 2) & ~int64_t{kUnitsPerPixel - 1}; }

struct Face {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  int scale = 0;  // of `font`, in units per pixel of size
};

// On failure a face already created stays in `face`, and the destructor of Faces releases it.
bool OpenFace(const std::string& path, Face& face, std::string& error) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (blob == nullptr) {
    error = path + ": cannot be read";
    return false;
  }
  face.face = hb_face_create(blob, 0);
  // The face holds its own reference to the blob, so this one can go.
  hb_blob_destroy(blob);
  // HarfBuzz returns an empty face, not null, for data it cannot parse; the glyph count tells the
  // two apart.
  if (hb_face_get_glyph_count(face.face) == 0) {
    error = path + ": not a font";
    return false;
  }
  face.font = hb_font_create(face.face);
  return true;
}

}  // namespace

struct FontMeasurer::Faces {
  Face regular, bold;
  hb_buffer_t* buffer = hb_buffer_create();
  ~Faces() {
    // HarfBuzz ignores null in its destroy functions, so faces that were never opened may pass
    // through here.
    for (Face* f : {&regular, &bold}) {
      hb_font_destroy(f->font);
      hb_face_destroy(f->face);
    }
    hb_buffer_destroy(buffer);
  }
};

FontFiles BuiltInFontFiles() { return FontFiles{"DejaVu Sans", STREETMAP_FONT_REGULAR, STREETMAP_FONT_BOLD}; }

std::unique_ptr<FontMeasurer> FontMeasurer::Open(const FontFiles& files, std::string& error) {
  auto faces = std::make_unique<Faces>();
  if (!OpenFace(files.regular, faces->regular, error) || !OpenFace(files.bold, faces->bold, error)) return nullptr;
  return std::unique_ptr<FontMeasurer>(new FontMeasurer(std::move(faces)));
}

FontMeasurer::FontMeasurer(std::unique_ptr<Faces> faces) : faces_(std::move(faces)) {}
FontMeasurer::~FontMeasurer() = default;

// After shaping, `codepoint` holds a glyph index and no longer a character, and index 0 is the
// font's missing glyph. One such glyph clears measuredAll_ for the measurer's whole life, not just
// for this text.
unsigned FontMeasurer::Set(const std::string& text, double size, bool bold) {
  Face& face = bold ? faces_->bold : faces_->regular;
  // A size in whole units, cut as pango cuts it.
  const int scale = static_cast<int>(size * kUnitsPerPixel);
  // Each face remembers its last scale, so a run of texts in one size sets it once.
  if (scale != face.scale) {
    hb_font_set_scale(face.font, scale, scale);
    face.scale = scale;
  }
  hb_buffer_t* buffer = faces_->buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(face.font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
  for (unsigned i = 0; i < count; ++i) {
    if (glyphs[i].codepoint == 0) measuredAll_ = false;  // the font has no such letter
  }
  return count;
}

// The extents follow the scale that the last Set gave this face, so call it after Set with the
// same `bold`. The descender is negative below the baseline, so subtracting it adds its depth to
// the height.
TextMetrics FontMeasurer::LineOf(int64_t width, bool bold) const {
  hb_font_extents_t extents{};
  hb_font_get_h_extents((bold ? faces_->bold : faces_->regular).font, &extents);
  return TextMetrics{double(width) / kUnitsPerPixel, double(extents.ascender - extents.descender) / kUnitsPerPixel,
                     double(extents.ascender) / kUnitsPerPixel};
}

TextMetrics FontMeasurer::Measure(const std::string& text, double size, bool bold) {
  const unsigned count = Set(text, size, bold);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(faces_->buffer, nullptr);
  int64_t width = 0;
  // Rounding comes before summing: two advances of 1536 units (1.5 pixels) become 2048 each and
  // give 4 pixels, where rounding their sum would give 3.
  for (unsigned i = 0; i < count; ++i) width += RoundToPixel(positions[i].x_advance);
  return LineOf(width, bold);
}

// The glyphs of one cluster are one letter, as pango's layout iterates
// them: the text from its cluster's start to the next's, the sum of its
// glyphs' advances.
ShapedText FontMeasurer::Shape(const std::string& text, double size) {
  const unsigned count = Set(text, size, false);
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(faces_->buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(faces_->buffer, nullptr);
  std::vector<std::pair<uint32_t, int64_t>> clusters;  // byte index, advance in units
  for (unsigned i = 0; i < count; ++i) {
    if (clusters.empty() || clusters.back().first != glyphs[i].cluster) clusters.emplace_back(glyphs[i].cluster, 0);
    clusters.back().second += RoundToPixel(positions[i].x_advance);
  }
  // Right-to-left text comes out of shaping with its clusters descending; sorted by byte index,
  // each one ends where the next begins.
  std::sort(clusters.begin(), clusters.end());
  ShapedText shaped;
  int64_t width = 0;
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    // An "e" with a combining accent that shapes to two glyphs of cluster 0 is one letter here,
    // with both advances added.
    const std::size_t start = std::min<std::size_t>(clusters[k].first, text.size());
    const std::size_t end = k + 1 < clusters.size() ? std::min<std::size_t>(clusters[k + 1].first, text.size())
                                                    : text.size();
    shaped.letters.push_back(text.substr(start, end - start));
    shaped.advances.push_back(double(clusters[k].second) / kUnitsPerPixel);
    width += clusters[k].second;
  }
  const TextMetrics line = LineOf(width, false);
  shaped.height = line.height;
  shaped.baseline = line.baseline;
  return shaped;
}

std::string FontMeasurer::Fit(const std::string& text, double size, bool bold, double maxWidth) {
  return FitText(*this, text, size, bold, maxWidth);
}

}  // namespace streetmap
