// The main window: its web view, with ephemeral website data, the asset scheme and the
// bridge, loading the entry page.
#pragma once

#include <gtk/gtk.h>

#include "app_context.h"
#include "quit_path.h"

namespace plotloom::gtk {

// Its close request goes to `quit`, which must outlive it.
void create_main_window(GtkApplication* app, const AppContext& context, bool automation,
                        QuitPath& quit);

}  // namespace plotloom::gtk
