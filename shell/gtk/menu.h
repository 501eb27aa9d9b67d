// The standard application menu: every item is a stock window or editing action.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_context.h"

namespace plotloom::gtk {

void install_menu(GtkApplication* app, const AppConfig& config);

// The window-level actions the menu names (close, editing, full screen, minimize, maximize).
void add_window_actions(GtkApplicationWindow* window, WebKitWebView* view);

}  // namespace plotloom::gtk
