/*
 * Scales a source by the smaller of the width and height ratios, so neither side overflows; a
 * source without positive size gets the whole box.
 */
#include "geometry.h"

#include <algorithm>

namespace plotloom::exporter {

Rect fit_inside(double source_width, double source_height, const Rect& box) {
  if (source_width <= 0 || source_height <= 0) return box;
  const double scale = std::min(box.width / source_width, box.height / source_height);
  const double width = source_width * scale;
  const double height = source_height * scale;
  return {box.x + (box.width - width) / 2, box.y + (box.height - height) / 2, width, height};
}

}  // namespace plotloom::exporter
