// The main window: its web view, with ephemeral website data, the asset scheme and the
// bridge, loading the entry page.
#pragma once

#include <gtk/gtk.h>

#include "app_context.h"

namespace plotloom::gtk {

void create_main_window(GtkApplication* app, const AppContext& context, bool automation);

}  // namespace plotloom::gtk
