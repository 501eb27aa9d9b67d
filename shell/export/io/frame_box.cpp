/*
 * Paints a shot's frame box on a cairo context the caller owns, either around a decoded image or
 * as an empty dashed outline.
 */
#include "frame_box.h"

namespace plotloom::exporter {

void draw_picture(cairo_t* cr, const Rect& box, cairo_surface_t* image) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_fill(cr);
  const double width = cairo_image_surface_get_width(image);
  const double height = cairo_image_surface_get_height(image);
  const Rect fitted = fit_inside(width, height, box);
  cairo_save(cr);
  // Moving, then scaling, lays the image's pixel grid over the fitted rectangle: 320 pixels fitted
  // to 160 units scale by 0.5.
  cairo_translate(cr, fitted.x, fitted.y);
  cairo_scale(cr, fitted.width / width, fitted.height / height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void draw_placeholder_box(cairo_t* cr, const Rect& box, double scale) {
  cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_fill_preserve(cr);
  const double dash = 3 * scale;
  cairo_set_dash(cr, &dash, 1, 0);
  cairo_set_line_width(cr, 0.7 * scale);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_stroke(cr);
  // Dashes stay set on the context, so later strokes would be dashed without this.
  cairo_set_dash(cr, nullptr, 0, 0);
}

}  // namespace plotloom::exporter
