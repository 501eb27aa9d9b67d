/*
 * Turns downloaded bytes into a cairo surface sized to the picture as fitted in the requested box.
 * An SVG is rendered directly at that size; anything else is decoded in full by gdk-pixbuf,
 * scaled, then converted to cairo's pixel layout. A step that fails gives null, with the library's
 * error text dropped, so callers learn that decoding failed but not why.
 */
#include "images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "geometry.h"
#include "gobject_ptr.h"

namespace plotloom::exporter {
namespace {

// The content type is tried first, then the first 512 bytes, which catches an SVG served under
// another type. There is no second try: bytes taken for SVG never reach gdk-pixbuf.
bool looks_like_svg(const Download& image) {
  if (image.content_type.find("svg") != std::string::npos) return true;
  const std::string_view head(image.bytes.data(), std::min<std::size_t>(image.bytes.size(), 512));
  return head.find("<svg") != std::string_view::npos;
}

// Sizes are rounded to the nearest pixel and kept at 1 or more, so 0.3 becomes 1 and 99.6 becomes
// 100.
SurfacePtr blank_surface(double width, double height) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                std::max(1, static_cast<int>(width + 0.5)),
                                                std::max(1, static_cast<int>(height + 0.5))));
  // Cairo reports a failed creation through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

SurfacePtr render_svg(const Download& image, int box_width, int box_height) {
  GError* error = nullptr;
  GPtr<RsvgHandle> handle(rsvg_handle_new_from_data(
      reinterpret_cast<const guint8*>(image.bytes.data()), image.bytes.size(), &error));
  g_clear_error(&error);
  if (!handle) return nullptr;
  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
    width = 16;  // only a viewBox: its proportions come out of the render below
    height = 9;
  }
  const Rect fitted = fit_inside(width, height, {0, 0, double(box_width), double(box_height)});
  SurfacePtr surface = blank_surface(fitted.width, fitted.height);
  if (!surface) return nullptr;
  cairo_t* cr = cairo_create(surface.get());
  // The viewport keeps the unrounded size, while the surface has whole pixels.
  const RsvgRectangle viewport{0, 0, fitted.width, fitted.height};
  const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  g_clear_error(&error);
  cairo_destroy(cr);
  return drawn ? std::move(surface) : nullptr;
}

// Copies RGB or RGBA bytes into cairo's ARGB32, which holds native-endian 32-bit pixels with
// colour already multiplied by alpha. The two strides differ, so rows are addressed separately on
// each side.
SurfacePtr surface_from_pixbuf(const GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  SurfacePtr surface = blank_surface(width, height);
  if (!surface || channels < 3) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* out = cairo_image_surface_get_data(surface.get());
  const int out_stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const guint8* in = pixels + y * stride;
    auto* row = reinterpret_cast<std::uint32_t*>(out + y * out_stride);
    for (int x = 0; x < width; ++x, in += channels) {
      const unsigned alpha = channels == 4 ? in[3] : 255;
      // Adding 127 rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
      // alpha 255 the colour is unchanged.
      const auto premultiply = [alpha](unsigned c) { return (c * alpha + 127) / 255; };
      row[x] = (alpha << 24) | (premultiply(in[0]) << 16) | (premultiply(in[1]) << 8) |
               premultiply(in[2]);
    }
  }
  // Cairo has to be told that the pixels were written behind its back, as the flush above has to
  // come before direct access.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

SurfacePtr render_raster(const Download& image, int box_width, int box_height) {
  GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(image.bytes.data()),
                              image.bytes.size(), &error);
  g_clear_error(&error);
  // Closed in every case: a loader dropped open complains on standard error.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
  g_clear_error(&error);
  if (!written || !closed) return nullptr;
  // The loader owns this pixbuf, so it is not released here; the scaled copy below is a reference
  // of its own.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return nullptr;
  const Rect fitted = fit_inside(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                 {0, 0, double(box_width), double(box_height)});
  GPtr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(pixbuf, std::max(1, int(fitted.width + 0.5)),
                                                 std::max(1, int(fitted.height + 0.5)),
                                                 GDK_INTERP_BILINEAR));
  return scaled ? surface_from_pixbuf(scaled.get()) : nullptr;
}

}  // namespace

SurfacePtr decode_image(const Download& image, int box_width, int box_height) {
  if (image.bytes.empty()) return nullptr;
  return looks_like_svg(image) ? render_svg(image, box_width, box_height)
                               : render_raster(image, box_width, box_height);
}

}  // namespace plotloom::exporter
