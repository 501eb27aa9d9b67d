/*
 * Builds pango layouts from a string and a style, draws them on a cairo context, and prepares
 * markup for callers that replace a layout's plain text.
 */
#include "text_layout.h"

#include <glib.h>

namespace plotloom::exporter {

LayoutPtr text_layout(cairo_t* cr, std::string_view text, const TextStyle& style, double width) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  PangoFontDescription* font = pango_font_description_from_string(style.family);
  // An absolute size is in the surface's units, so the font resolution does not scale it: 13 stays
  // 13 units high.
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout.get(), style.align);
  if (style.max_lines > 0) {
    // A negative height is a number of lines per paragraph, not a distance, and pango applies it
    // only when ellipsizing is on.
    pango_layout_set_height(layout.get(), -style.max_lines);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

void show_layout(cairo_t* cr, PangoLayout* layout, double x, double y) {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

std::string markup_escaped(std::string_view text) {
  gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
}

std::string field_markup(const char* label, std::string_view value) {
  // Only the value is escaped. The label goes in as it stands, so it must already be valid markup.
  return "<span foreground=\"#808080\">" + std::string(label) + "</span>  " +
         markup_escaped(value.empty() ? "—" : value);
}

}  // namespace plotloom::exporter
