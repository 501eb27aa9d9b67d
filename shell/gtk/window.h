// The main window: its web view, with ephemeral website data, the asset scheme and the
// bridge, loading the entry page.
#pragma once

#include <gtk/gtk.h>

#include "app_context.h"
#include "quit_path.h"

namespace plotloom::gtk {

// Its close request goes to `quit`, which must outlive it. Without `composited` the page is
// drawn straight into the window (prefer_compositing() decides).
void create_main_window(GtkApplication* app, const AppContext& context, bool automation,
                        bool composited, QuitPath& quit);

}  // namespace plotloom::gtk
