// An import written into the service through its ordinary operations: the drama created with
// its title, logline and number of episodes, then each episode's screenplay stored.
#pragma once

#include <string>

#include "drama_reader.h"
#include "import_plan.h"

namespace plotloom::exporter {

struct ImportedDrama {
  std::string id;
  int stored = 0;  // episodes whose screenplay is stored
};

// Stops at the first refusal; its message says which drama was created and how far it got.
Outcome<ImportedDrama> write_drama(Service& service, const ImportPlan& plan,
                                   const Progress& progress);

}  // namespace plotloom::exporter
