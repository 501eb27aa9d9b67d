// Text on a PDF page with every glyph drawn. cairo 1.16 writes OpenType CFF fonts (the Noto
// CJK fonts) as subsets whose unused subroutines it empties, and it miscounts a glyph's hints
// when the glyph's first hint mask comes after drawing began: it skips the subroutine call
// after that mask and empties a subroutine the glyph needs, so the glyph prints as nothing
// (如 in Noto Sans CJK SC). Runs set in such a font are drawn here through a cairo user font
// that draws each glyph's outline from the real font, which cairo writes as a Type 3 font
// with the text kept (ToUnicode), not through that subsetter; other runs (colour emoji among
// them) are drawn as pango draws them.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

namespace plotloom::exporter {

// A whole layout with its top-left corner at (x, y), in the colour already set; spans with a
// foreground colour of their own keep it.
void show_pdf_layout(cairo_t* cr, PangoLayout* layout, double x, double y);

// One line of a layout with its baseline starting at (x, baseline).
void show_pdf_line(cairo_t* cr, PangoLayoutLine* line, double x, double baseline);

// Whether cairo would write this font through its CFF subsetter.
bool is_cff_font(cairo_scaled_font_t* font);

}  // namespace plotloom::exporter
