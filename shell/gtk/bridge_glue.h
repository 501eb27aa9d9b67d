// Connects the page's bridge script to the core's Bridge: script message in, reply out.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>

#include "window_state.h"

namespace plotloom::gtk {

// Adds the bridge scripts to the app's top frame only (the key in an isolated world of its
// own) and answers every message on the bridge channel: the command runs on a worker
// thread, and the reply goes out from the main loop once it is done. `state` must outlive
// `manager`.
void install_bridge(WebKitUserContentManager* manager, WindowState& state);

// Waits until every command the page has sent is done (a draft written, a token cleared),
// or until `deadline`; true when all are.
bool finish_bridge_commands(std::chrono::steady_clock::time_point deadline);

}  // namespace plotloom::gtk
