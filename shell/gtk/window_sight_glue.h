// Follows what X reports about the main window (mapped, minimised, fully covered) and tells
// the page when nobody can see it any more, or again.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace plotloom::gtk {

// Lives as long as the window.
void watch_window_sight(GtkWindow* window, WebKitWebView* view);

}  // namespace plotloom::gtk
