// First-frame images for the storyboard: SVG through librsvg, other formats through
// gdk-pixbuf, drawn into a cairo surface of a given pixel box (proportions kept).
#pragma once

#include <cairo.h>

#include <memory>

#include "service.h"

namespace plotloom::exporter {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// Why a shot shows no picture.
enum class FrameState { Shown, None, Failed };

struct ShotFrame {
  FrameState state = FrameState::None;
  SurfacePtr image;  // set when shown
};

// Null when the bytes are no picture either library reads.
SurfacePtr decode_image(const Download& image, int box_width, int box_height);

}  // namespace plotloom::exporter
