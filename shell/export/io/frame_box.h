// A shot's first frame in its 16:9 box, as the storyboard sheet and the animatic both draw
// it: the picture fitted on a dark ground, or the light dashed placeholder box.
#pragma once

#include <cairo.h>

#include "geometry.h"
#include "images.h"

namespace plotloom::exporter {

void draw_picture(cairo_t* cr, const Rect& box, cairo_surface_t* image);

// The box only; the caller writes its text inside. `scale` is units per point.
void draw_placeholder_box(cairo_t* cr, const Rect& box, double scale = 1);

// What the placeholder says: no picture yet, or one that could not be loaded.
inline const char* missing_frame_text(FrameState state) {
  return state == FrameState::Failed ? "画面加载失败" : "暂无画面";
}

}  // namespace plotloom::exporter
