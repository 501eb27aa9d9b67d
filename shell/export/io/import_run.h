// The import verb at its edges: the files read, the user told what will happen and asked, the
// drama written through the service, the balance before and after.
#pragma once

#include <functional>

#include "arguments.h"
#include "drama_reader.h"
#include "import_plan.h"

namespace plotloom::exporter {

// Reads and checks every file; nothing is asked of the service.
Outcome<ImportPlan> prepare_import(const ImportCommand& command);

// Tells, asks unless `yes` (an answer read from standard input; none is a no), writes.
// Prints the new drama as `list` does on standard output.
Outcome<bool> run_import(Service& service, const ImportPlan& plan, bool yes, const Progress& say);

}  // namespace plotloom::exporter
