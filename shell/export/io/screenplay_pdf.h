// The screenplay as a PDF: a title page, then every episode from a new page, in the usual
// screenplay columns: scene headings and action across the page, speakers, directions and
// speeches indented; page numbers top right.
#pragma once

#include <string>

#include "outcome.h"
#include "screenplay.h"

namespace plotloom::exporter {

Outcome<std::string> screenplay_pdf(const Screenplay& screenplay);

}  // namespace plotloom::exporter
