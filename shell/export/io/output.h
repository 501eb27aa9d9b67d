// Where a finished export goes: a file replaced in one step (a temporary file beside it,
// renamed at the end), or standard output. Nothing is written before the export is complete.
#pragma once

#include <string>

#include "outcome.h"

namespace plotloom::exporter {

// `path` "-" is standard output.
Outcome<bool> deliver(const std::string& bytes, const std::string& path);

}  // namespace plotloom::exporter
