#include "pdf_canvas.h"

#include <cairo-pdf.h>

#include "geometry.h"

namespace plotloom::exporter {
namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfCanvas::PdfCanvas(const std::string& title)
    : surface_(cairo_pdf_surface_create_for_stream(append, &bytes_, kA4Width, kA4Height)),
      cr_(cairo_create(surface_)) {
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "plotloom-export");
}

PdfCanvas::~PdfCanvas() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

LayoutPtr PdfCanvas::layout(std::string_view text, const TextStyle& style, double width) const {
  LayoutPtr layout(pango_cairo_create_layout(cr_));
  PangoFontDescription* font = pango_font_description_from_string(style.family);
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout.get(), style.align);
  if (style.max_lines > 0) {
    pango_layout_set_height(layout.get(), -style.max_lines);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

void PdfCanvas::draw(PangoLayout* layout, double x, double y, double gray) const {
  cairo_set_source_rgb(cr_, gray, gray, gray);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
}

void PdfCanvas::end_page() { cairo_show_page(cr_); }

Outcome<std::string> PdfCanvas::finish() {
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS)
    return Failure{ExitStatus::Failed,
                   std::string("cannot make the PDF: ") + cairo_status_to_string(status)};
  return std::move(bytes_);
}

}  // namespace plotloom::exporter
