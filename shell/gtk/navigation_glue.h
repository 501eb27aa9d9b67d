// The main window's navigation policy: the main frame never leaves the app's origin, and
// web links the user follows open in the system browser.
#pragma once

#include <webkit2/webkit2.h>

#include "window_state.h"

namespace plotloom::gtk {

// `state` must outlive `view`.
void install_navigation_policy(WebKitWebView* view, WindowState& state);

}  // namespace plotloom::gtk
