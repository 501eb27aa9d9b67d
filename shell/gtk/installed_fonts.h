// The font families this machine has, for the page: its style sheets name families of
// several systems, and the engine tries each missing one anew for every font description.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace plotloom::gtk {

// Every family name a font of `config` (the current configuration when null) answers to,
// the localised names too, sorted and each once; empty when fontconfig cannot list them.
std::vector<std::string> installed_font_families(FcConfig* config = nullptr);

}  // namespace plotloom::gtk
