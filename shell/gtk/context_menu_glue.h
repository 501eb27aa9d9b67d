// The web view's right-click menu, made from context_menu_items() in place of WebKit's.
#pragma once

#include <webkit2/webkit2.h>

namespace plotloom::gtk {

void install_context_menu(WebKitWebView* view);

}  // namespace plotloom::gtk
