// What the glue of the main window needs while it lives, in one typed place: the bridge
// that answers the page, and the window and view that the menu actions and the bridge use.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "bridge.h"

namespace plotloom::gtk {

struct WindowState {
  Bridge bridge;
  std::string app_origin;         // the only origin the main frame may show
  GtkWindow* window = nullptr;    // set once created; cleared when it goes
  WebKitWebView* view = nullptr;  // set once created; cleared when it goes
};

}  // namespace plotloom::gtk
