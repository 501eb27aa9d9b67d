// Text set with pango on any cairo surface (PDF pages, video pictures): the fonts every export
// uses, wrapping and a line limit, and escaping for pango markup.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>

#include "gobject_ptr.h"

namespace plotloom::exporter {

using LayoutPtr = GPtr<PangoLayout>;

// Sans for the storyboard and the animatic; pango falls back per character beyond these.
inline constexpr const char* kSansFont = "Noto Sans CJK SC, DejaVu Sans, sans-serif";

struct TextStyle {
  const char* family;
  double size;  // in the surface's units: points on a page, pixels in a picture
  bool bold = false;
  PangoAlignment align = PANGO_ALIGN_LEFT;
  int max_lines = 0;  // 0: no limit; else the last line ends in an ellipsis
};

// Text wrapped at `width` units.
LayoutPtr text_layout(cairo_t* cr, std::string_view text, const TextStyle& style, double width);

// Draws a whole layout with its top-left corner at (x, y) in the colour already set.
void show_layout(cairo_t* cr, PangoLayout* layout, double x, double y);

std::string markup_escaped(std::string_view text);

// A shot's field as the storyboard prints it: the label in grey, the value (or —) after it.
std::string field_markup(const char* label, std::string_view value);

}  // namespace plotloom::exporter
