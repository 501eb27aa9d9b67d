// Fountain, the plain-text screenplay format other screenwriting tools open: a title page from
// the drama's title and logline, a section and a page break per episode, and every line as the
// Fountain element of its kind.
#pragma once

#include <string>

#include "screenplay.h"

namespace plotloom::exporter {

std::string write_fountain(const Screenplay& screenplay);

}  // namespace plotloom::exporter
