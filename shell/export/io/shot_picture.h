// A still of the animatic or of a timeline: a picture being drawn, with a shot's first frame
// fitted into it on a dark ground, or (with no picture) the storyboard's placeholder box as a
// card holding the shot's number, duration, scene and camera.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <string>

#include "aspect.h"
#include "drama_reader.h"
#include "images.h"

namespace plotloom::exporter {

// One picture being drawn, its lengths given in units of a 720-line picture.
class Picture {
 public:
  explicit Picture(PictureSize size)
      : size_(size),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height)),
        cr_(cairo_create(surface_.get())) {}
  ~Picture() { cairo_destroy(cr_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_.get(); }
  // Lengths scale with the short side, so a vertical picture keeps the horizontal one's type.
  double unit() const { return std::min(size_.width, size_.height) / 720.0; }
  double width() const { return size_.width; }
  double height() const { return size_.height; }

  void fill(double r, double g, double b) {
    cairo_set_source_rgb(cr_, r, g, b);
    cairo_paint(cr_);
  }
  void copy_from(const Picture& other) {
    cairo_set_source_surface(cr_, other.surface(), 0, 0);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  }
  // A line of markup centred across the picture with its top at `y`; answers its height.
  double centred(const std::string& markup, double size, bool bold, double y, double gray,
                 int max_lines = 1);

 private:
  PictureSize size_;
  SurfacePtr surface_;
  cairo_t* cr_;
};

// The shot's first frame fitted into the picture, or its card when there is none.
void draw_shot(Picture& picture, const Shot& shot, const ShotFrame& frame);

// The picture as PNG bytes; empty when it cannot be encoded.
std::string png_bytes(cairo_surface_t* surface);

}  // namespace plotloom::exporter
