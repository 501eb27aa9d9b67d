// The page's alert, confirm, prompt and leave-page questions as modal dialogs of the main
// window, titled with the product name and with Chinese buttons.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace plotloom::gtk {

// The least width of a dialog, in pixels: room for the title beside a title bar's icon and
// buttons, however short the message.
inline constexpr int kScriptDialogMinWidth = 320;

// Under automation the engine's own dialogs stay: WebDriver's alert commands answer only those.
void connect_script_dialogs(WebKitWebView* view, GtkWindow* window, const std::string& title);

}  // namespace plotloom::gtk
