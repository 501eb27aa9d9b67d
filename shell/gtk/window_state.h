// What the glue of the main window needs while it lives, in one typed place: the bridge
// that answers the page, and the window and view that the menu actions and the bridge use.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "bridge.h"

namespace plotloom::gtk {

class WindowState {
 public:
  WindowState(Bridge bridge, std::string app_origin)
      : bridge(std::move(bridge)), app_origin(std::move(app_origin)) {}
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;
  ~WindowState() {
    // The widgets may outlive this state: they must not clear pointers into freed memory.
    if (view) g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
    if (window) {
      g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    }
  }

  // Each pointer reads null once its widget is gone.
  void watch(GtkWindow* created) {
    window = created;
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
  }
  void watch(WebKitWebView* created) {
    view = created;
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  }

  const Bridge bridge;
  const std::string app_origin;  // the only origin the main frame may show
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

}  // namespace plotloom::gtk
