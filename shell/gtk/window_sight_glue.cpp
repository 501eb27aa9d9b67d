/*
 * Keeps a SightWatch up to date from the window's events and passes changes on to the page as
 * JavaScript. Each event handler updates one part of the sight and calls tell_page, where the
 * reporter decides whether a script has to run. A finished load resets the reporter and reports
 * again. The watch is owned by the window as object data, but it also has a handler and a weak
 * pointer on the view, which forget must take back.
 */
#include "window_sight_glue.h"

#include "window_sight.h"

namespace plotloom::gtk {
namespace {

struct SightWatch {
  WebKitWebView* view;  // reads null once the view is gone
  gulong load_handler = 0;
  WindowSight sight;
  WindowSightReporter reporter;
};

// Called when the window drops its data. If the view still lives, its load handler and weak
// pointer both refer to this watch and must go before the delete, or the next load would touch
// freed memory. If the view is gone, its pointer reads null and its handlers went with it.
void forget(gpointer data) {
  auto* watch = static_cast<SightWatch*>(data);
  if (watch->view) {
    g_signal_handler_disconnect(watch->view, watch->load_handler);
    g_object_remove_weak_pointer(G_OBJECT(watch->view), reinterpret_cast<gpointer*>(&watch->view));
  }
  delete watch;
}

void tell_page(SightWatch& watch) {
  if (!watch.view) return;
  // No value from the reporter means there is nothing to tell, so no script is run.
  if (auto script = watch.reporter.report(watch.sight)) {
    webkit_web_view_evaluate_javascript(watch.view, script->c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
  auto& watch = *static_cast<SightWatch*>(data);
  watch.sight.mapped = true;
  tell_page(watch);
  return FALSE;
}

gboolean on_unmap(GtkWidget*, GdkEvent*, gpointer data) {
  auto& watch = *static_cast<SightWatch*>(data);
  watch.sight.mapped = false;
  tell_page(watch);
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& watch = *static_cast<SightWatch*>(data);
  // new_window_state is the full state and not just the change, so this one line both sets and
  // clears the flag.
  watch.sight.iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) watch.sight.mapped = false;
  tell_page(watch);
  return FALSE;
}

// X says so only without a compositing manager; with one a window always reads as visible.
gboolean on_visibility(GtkWidget*, GdkEventVisibility* event, gpointer data) {
  auto& watch = *static_cast<SightWatch*>(data);
  // A partly covered window still counts as visible.
  watch.sight.fully_covered = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
  tell_page(watch);
  return FALSE;
}

// Told once the page's own scripts listen; what it was told before is gone with the old page.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto& watch = *static_cast<SightWatch*>(data);
  // The reset comes first, so that the report below is made for the new page.
  watch.reporter.page_loaded();
  tell_page(watch);
}

}  // namespace

void watch_window_sight(GtkWindow* window, WebKitWebView* view) {
  // The weak pointer registers the address of the view field, so the watch must stay at one place
  // in memory.
  auto* watch = new SightWatch{view, 0, {}, {}};
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&watch->view));
  // A window that is already mapped would send no map event for it, so the current state is read
  // once.
  watch->sight.mapped = gtk_widget_get_mapped(GTK_WIDGET(window));
  g_object_set_data_full(G_OBJECT(window), "plotloom-window-sight", watch, forget);
  // GDK delivers only the events a widget's mask selects; visibility events would otherwise not
  // arrive.
  gtk_widget_add_events(GTK_WIDGET(window), GDK_STRUCTURE_MASK | GDK_VISIBILITY_NOTIFY_MASK);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), watch);
  g_signal_connect(window, "unmap-event", G_CALLBACK(on_unmap), watch);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), watch);
  g_signal_connect(window, "visibility-notify-event", G_CALLBACK(on_visibility), watch);
  watch->load_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

}  // namespace plotloom::gtk
