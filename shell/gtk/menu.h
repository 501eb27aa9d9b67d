// The standard application menu: every item is a stock window or editing action.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_context.h"
#include "quit_path.h"
#include "window_state.h"

namespace plotloom::gtk {

// Installs the menu bar and the application-level actions; `config` and `quit` must outlive
// `app`. Quit takes the one path every closing takes.
void install_menu(GtkApplication* app, const AppConfig& config, QuitPath& quit);

// The window-level actions the menu names (close, editing, full screen, minimize, maximize);
// `state` must outlive `window`.
void add_window_actions(GtkApplicationWindow* window, WindowState& state);

}  // namespace plotloom::gtk
