// The cairo and pango side of the drawing: text measured with pango, the
// canvas that paints PNG, PDF and the tests' recording with cairo, and the
// PNG's bytes written with libpng. SVG is written by the canvas of our own.
#include "streetmap/draw/map_drawing.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <csetjmp>
#include <cstring>

#include "streetmap/draw/map_painter.h"

// Fontconfig keeps the fonts it has matched in caches that live as long as
// the process and are never freed; the leak checker of sanitizer builds is
// told so, and still reports every other leak. These hooks serve the
// programs that link the drawing in (tests, fuzz targets); streetmap
// itself has its own in commands/draw.cc.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Stops the leak checker from printing a list of the suppressions it used at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace streetmap {
namespace {

constexpr char kFontFamily[] = "DejaVu Sans";

void SetColour(cairo_t* cr, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha);
}

// Write callback for cairo's stream surfaces and PNG writer, which may call it many times for one
// picture. `closure` must be a std::string that outlives the writing; for SVG and PDF that lasts
// until the surface is finished.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Text set with pango in one font, with metrics that do not depend on the
// output, so that every format places the same labels.
class TextSetter {
 public:
  explicit TextSetter(cairo_t* cr) : layout_(pango_cairo_create_layout(cr)) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
    cairo_font_options_destroy(options);
    // The context was changed behind the layout's back, so the layout must be told to drop what it
    // had worked out.
    pango_layout_context_changed(layout_);
    font_ = pango_font_description_from_string(kFontFamily);
  }
  ~TextSetter() {
    pango_font_description_free(font_);
    g_object_unref(layout_);
  }
  // A copy would free the layout and the font description twice.
  TextSetter(const TextSetter&) = delete;
  TextSetter& operator=(const TextSetter&) = delete;

  // `text` is printable (PrintableText).
  void Set(const std::string& text, double size, bool bold) {
    pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
    pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, font_);
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  }
  // Of the text last set.
  TextMetrics Metrics() const {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return TextMetrics{logical.width / static_cast<double>(PANGO_SCALE),
                       logical.height / static_cast<double>(PANGO_SCALE),
                       pango_layout_get_baseline(layout_) / static_cast<double>(PANGO_SCALE)};
  }
  // The family of the font that the text is set in.
  std::string Family() {
    std::string family;
    PangoFont* font = pango_context_load_font(pango_layout_get_context(layout_), font_);
    if (font == nullptr) return family;
    PangoFontDescription* description = pango_font_describe(font);
    if (const char* name = pango_font_description_get_family(description)) family = name;
    pango_font_description_free(description);
    g_object_unref(font);
    return family;
  }
  // Draws the text last set with its top left corner at the current point.
  void Show(cairo_t* cr) { pango_cairo_show_layout(cr, layout_); }
  // The letters of the text last set: the layout's clusters, which hold
  // whole graphemes, in the order of the text.
  void Letters(ShapedText& shaped) const {
    const char* bytes = pango_layout_get_text(layout_);
    const int length = static_cast<int>(std::strlen(bytes));
    std::vector<std::pair<int, double>> clusters;  // byte index, advance
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
      if (pango_layout_iter_get_run_readonly(iter) == nullptr) continue;  // the end of the line
      PangoRectangle logical;
      pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
      clusters.emplace_back(pango_layout_iter_get_index(iter), logical.width / static_cast<double>(PANGO_SCALE));
    } while (pango_layout_iter_next_cluster(iter));
    pango_layout_iter_free(iter);
    std::sort(clusters.begin(), clusters.end());
    for (std::size_t k = 0; k < clusters.size(); ++k) {
      const int end = k + 1 < clusters.size() ? clusters[k + 1].first : length;
      shaped.letters.emplace_back(bytes + clusters[k].first, end - clusters[k].first);
      shaped.advances.push_back(clusters[k].second);
    }
  }

 private:
  PangoLayout* layout_;
  PangoFontDescription* font_;
};

class PangoMeasurer : public TextMeasurer {
 public:
  explicit PangoMeasurer(cairo_t* cr) : text_(cr) {}
  TextMetrics Measure(const std::string& text, double size, bool bold) override {
    text_.Set(text, size, bold);
    return text_.Metrics();
  }
  std::string Fit(const std::string& text, double size, bool bold, double maxWidth) override {
    return FitText(*this, text, size, bold, maxWidth);
  }
  ShapedText Shape(const std::string& text, double size) override {
    text_.Set(text, size, false);
    const TextMetrics metrics = text_.Metrics();
    ShapedText shaped;
    text_.Letters(shaped);
    shaped.height = metrics.height;
    shaped.baseline = metrics.baseline;
    return shaped;
  }
  std::string Family() { return text_.Family(); }

 private:
  TextSetter text_;
};

// The canvas of cairo: PNG, PDF and the recording of the tests.
class CairoCanvas : public Canvas {
 public:
  explicit CairoCanvas(cairo_t* cr) : cr_(cr), text_(cr) { cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); }

  void FillBackground(Colour colour) override {
    SetColour(cr_, colour);
    cairo_paint(cr_);
  }
  void StrokeLines(const std::vector<Polyline>& lines, const Stroke& stroke) override {
    cairo_new_path(cr_);
    for (const Polyline& line : lines) {
      if (line.empty()) continue;
      cairo_move_to(cr_, line[0].x, line[0].y);
      for (std::size_t i = 1; i < line.size(); ++i) cairo_line_to(cr_, line[i].x, line[i].y);
    }
    Draw(stroke);
  }
  void FillRectangle(const Placing& place, double width, double height, Colour colour, double alpha) override {
    Enter(place);
    cairo_rectangle(cr_, place.offset.x + shift_.x, place.offset.y + shift_.y, width, height);
    SetColour(cr_, colour, alpha);
    cairo_fill(cr_);
    Leave(place);
  }
  void FillCircle(Point centre, double radius, Colour colour) override {
    cairo_new_path(cr_);
    cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * M_PI);
    SetColour(cr_, colour);
    cairo_fill(cr_);
  }
  void StrokeCircle(Point centre, double radius, const Stroke& stroke) override {
    cairo_new_path(cr_);
    cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * M_PI);
    Draw(stroke);
  }
  void Text(const TextRun& run) override {
    text_.Set(run.text, run.size, run.bold);
    Enter(run.place);
    cairo_move_to(cr_, run.place.offset.x + shift_.x, run.place.offset.y + shift_.y);
    SetColour(cr_, run.colour);
    text_.Show(cr_);
    Leave(run.place);
  }
  void Glyphs(const std::vector<PlacedGlyph>& glyphs, double size, Colour colour) override {
    SetColour(cr_, colour);
    for (const PlacedGlyph& glyph : glyphs) {
      text_.Set(glyph.text, size, false);
      cairo_save(cr_);
      cairo_translate(cr_, glyph.origin.x, glyph.origin.y);
      cairo_rotate(cr_, glyph.angle);
      cairo_move_to(cr_, 0, -text_.Metrics().baseline);
      text_.Show(cr_);
      cairo_restore(cr_);
    }
  }

 private:
  void Draw(const Stroke& stroke) {
    cairo_set_line_cap(cr_, stroke.cap == LineCap::round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr_, stroke.width);
    if (stroke.dash > 0) {
      const double dashes[] = {stroke.dash, stroke.gap};
      cairo_set_dash(cr_, dashes, 2, 0);
    } else {
      cairo_set_dash(cr_, nullptr, 0, 0);
    }
    SetColour(cr_, stroke.colour, stroke.alpha);
    cairo_stroke(cr_);
  }
  // An upright placing is drawn where it lies, without a turned frame.
  void Enter(const Placing& place) {
    if (place.angle == 0) {
      shift_ = place.at;
      return;
    }
    shift_ = Point{};
    cairo_save(cr_);
    cairo_translate(cr_, place.at.x, place.at.y);
    cairo_rotate(cr_, place.angle);
  }
  void Leave(const Placing& place) {
    if (place.angle != 0) cairo_restore(cr_);
  }

  cairo_t* cr_;
  TextSetter text_;
  Point shift_;
};

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// The pixels of an RGB24 image surface as a PNG of 8-bit RGB, written for
// speed (no row filters, a light compression): the picture is made to be
// looked at, and its bytes cost less time than cairo's own writer's.
bool EncodePng(cairo_surface_t* surface, std::string& bytes, std::string& error) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (data == nullptr) {
    error = "no pixels to write";
    return false;
  }
  std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
    png_byte* to = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
                       uint32_t(row[4 * x + 3]) << 24;  // cairo's 0xXXRRGGBB, in the machine's order
      if (std::endian::native == std::endian::big) pixel = __builtin_bswap32(pixel);
      to[3 * x] = static_cast<png_byte>(pixel >> 16);
      to[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      to[3 * x + 2] = static_cast<png_byte>(pixel);
    }
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * width * 3;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "no memory for the PNG";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {  // OnPngError has set `error`
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Ends the drawing and reports the first error. The context is destroyed either way, but the
// surface only on failure; on success the caller still has to destroy it.
bool Finish(cairo_t* cr, cairo_surface_t* surface, std::string& error) {
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // SVG and PDF may write their last bytes only now, so the surface's status is read after this.
  // The context's status had to be read before it was destroyed.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    cairo_surface_destroy(surface);
    return false;
  }
  return true;
}

bool DrawWith(cairo_t* measuring, const std::vector<MapPart>& parts, const std::string& title, PictureFormat format,
              const DrawOptions& options, Drawing& drawing, std::string& error) {
  PangoMeasurer measurer(measuring);
  if (format == PictureFormat::svg) {
    DrawSvgPicture(parts, title, options, measurer, measurer.Family(), drawing);
    return true;
  }
  MapPainter painter(parts, title, options, measurer);
  painter.Lay(drawing.frame);
  const int width = drawing.frame.width, height = drawing.frame.height;
  if (format == PictureFormat::png && int64_t{width} * height > kMaxPixels) {
    error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is too large (at most " + std::to_string(kMaxPixels) + " pixels; give a smaller --width or --height)";
    return false;
  }
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case PictureFormat::png:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      break;
    case PictureFormat::svg:  // written by the SVG canvas above
      return false;
    case PictureFormat::pdf:
      surface = cairo_pdf_surface_create_for_stream(AppendBytes, &drawing.bytes, width, height);
      break;
    case PictureFormat::recording: {
      const cairo_rectangle_t extents{0, 0, double(width), double(height)};
      surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
      break;
    }
  }
  cairo_t* cr = cairo_create(surface);
  {
    CairoCanvas canvas(cr);
    painter.Paint(canvas, drawing.frame, drawing.labels);
  }
  if (format == PictureFormat::png) {
    const cairo_status_t status = cairo_status(cr);
    if (status != CAIRO_STATUS_SUCCESS || !EncodePng(surface, drawing.bytes, error)) {
      if (status != CAIRO_STATUS_SUCCESS) error = cairo_status_to_string(status);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      return false;
    }
  }
  if (!Finish(cr, surface, error)) return false;
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace

bool DrawMap(const StreetMap& map, const MapTexts& texts, const std::vector<MapFault>& faults,
             PictureFormat format, const DrawOptions& options, Drawing& drawing, std::string& error) {
  const std::vector<MapPart> parts = PartsOfMap(map, texts, faults);
  return DrawMaps(parts, texts.title, format, options, drawing, error);
}

bool DrawMaps(const std::vector<MapPart>& parts, const std::string& title, PictureFormat format,
              const DrawOptions& options, Drawing& drawing, std::string& error) {
  drawing = Drawing{};
  // Text is measured on a surface of its own, the same for every format.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* measuring = cairo_create(scratch);
  const bool drawn = DrawWith(measuring, parts, title, format, options, drawing, error);
  cairo_destroy(measuring);
  cairo_surface_destroy(scratch);
  return drawn;
}

bool PaintPng(int width, int height, const std::function<void(Canvas&)>& paint, std::string& png, std::string& error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  {
    CairoCanvas canvas(cr);
    paint(canvas);
  }
  const bool encoded = cairo_status(cr) == CAIRO_STATUS_SUCCESS && EncodePng(surface, png, error);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return encoded;
}

}  // namespace streetmap
