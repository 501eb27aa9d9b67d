// Page geometry shared by both PDF layouts, in PostScript points (1/72 inch).
#pragma once

namespace plotloom::exporter {

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kA4Width = 595.28;
inline constexpr double kA4Height = 841.89;

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

// The largest rectangle of the source's proportions inside `box`, centred in it.
Rect fit_inside(double source_width, double source_height, const Rect& box);

}  // namespace plotloom::exporter
