/*
 * Collects a PDF in memory: cairo passes each chunk to append, which adds it to bytes_, and finish
 * closes the surface and hands the string over.
 */
#include "pdf_canvas.h"

#include <cairo-pdf.h>

#include "geometry.h"
#include "pdf_text.h"

namespace plotloom::exporter {
namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The surface keeps the address of bytes_ for as long as it lives, so bytes_ is declared before it
// and the canvas cannot be copied.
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
  return text_layout(cr_, text, style, width);
}

void PdfCanvas::draw(PangoLayout* layout, double x, double y, double gray) const {
  cairo_set_source_rgb(cr_, gray, gray, gray);
  show_pdf_layout(cr_, layout, x, y);
}

void PdfCanvas::end_page() { cairo_show_page(cr_); }

Outcome<std::string> PdfCanvas::finish() {
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing pushes the remaining output through append, so the status and the bytes are complete
  // only after it. The pointers are set to null so the destructor does not release them again.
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
