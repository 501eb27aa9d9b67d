// Connects the page's bridge script to the core's Bridge: script message in, reply out.
#pragma once

#include <webkit2/webkit2.h>

#include "window_state.h"

namespace plotloom::gtk {

// Adds the bridge scripts to the app's top frame only (the key in an isolated world of its
// own) and answers every message on the bridge channel. `state` must outlive `manager`.
void install_bridge(WebKitUserContentManager* manager, WindowState& state);

}  // namespace plotloom::gtk
