/*
 * Decodes a PNG held in memory through cairo's stream reader, which pulls the bytes by way of a
 * callback and a cursor. The picture is then painted over white on a second surface, so whatever
 * pixel format the PNG had, the copying loop meets just one. Both surfaces are released before a
 * successful return.
 */
#include "support/png_pixels.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace street_test {
namespace {

struct ReadSource {
  std::string_view bytes;
  std::size_t offset = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<ReadSource*>(closure);
  // Cairo needs exactly `length` bytes per call, so a cut-off picture ends in an error. The offset
  // never passes the size, so the subtraction cannot wrap.
  if (source->bytes.size() - source->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(source->bytes.data() + source->offset, length, data);
  source->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool ReadPng(std::string_view bytes, Pixels& pixels, std::string& error) {
  ReadSource source{bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadBytes, &source);
  // Cairo reports failure through an error surface, not a null pointer, and that surface is
  // destroyed too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return false;
  }
  // Flattened over white, in one known layout.
  pixels.width = cairo_image_surface_get_width(surface);
  pixels.height = cairo_image_surface_get_height(surface);
  cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height);
  cairo_t* cr = cairo_create(flat);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(flat);
  const unsigned char* data = cairo_image_surface_get_data(flat);
  const int stride = cairo_image_surface_get_stride(flat);
  pixels.colours.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    // Stride counts bytes, so the row is found before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < pixels.width; ++x) {
      // The pixel is a native-endian word with the top byte unused: 0x00FF8000 gives 255, 128, 0.
      const uint32_t p = row[x];
      pixels.colours[static_cast<std::size_t>(y) * pixels.width + x] =
          streetmap::Colour{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }
  }
  cairo_surface_destroy(flat);
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace street_test
