// A PDF being drawn with cairo and pango: A4 pages into memory, text laid out by pango with
// its font fallback (CJK included); cairo embeds a subset of every font it uses.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "outcome.h"
#include "text_layout.h"

namespace plotloom::exporter {

class PdfCanvas {
 public:
  explicit PdfCanvas(const std::string& title);
  ~PdfCanvas();
  PdfCanvas(const PdfCanvas&) = delete;
  PdfCanvas& operator=(const PdfCanvas&) = delete;

  cairo_t* cr() const { return cr_; }
  // Text wrapped at `width` points.
  LayoutPtr layout(std::string_view text, const TextStyle& style, double width) const;
  // Draws a whole layout with its top-left corner at (x, y).
  void draw(PangoLayout* layout, double x, double y, double gray = 0) const;
  void end_page();
  // The finished file; the canvas is unusable afterwards.
  Outcome<std::string> finish();

 private:
  std::string bytes_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace plotloom::exporter
