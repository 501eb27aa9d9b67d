/*
 * Turns close requests, quit actions and signals into QuitFlow steps and carries them out. A
 * request passes through the flow to follow; when the page must be asked, the window is hidden, a
 * deadline timer starts and the before-quit script runs. The script's completion or the deadline
 * then brings the next step back to follow, until End quits the application. Callbacks hold this
 * object's raw address, so it must stay alive while the main loop runs.
 */
#include "quit_path.h"

#include <glib-unix.h>

#include <csignal>

#include "bridge.h"

namespace plotloom::gtk {
namespace {

QuitPath& path_of(gpointer self) { return *static_cast<QuitPath*>(self); }

}  // namespace

QuitPath::QuitPath(GtkApplication* app) : app_(app) {}

// Pending sources and weak pointers would otherwise call or write into a destroyed object. A zero
// id or null pointer means there is nothing left to detach.
QuitPath::~QuitPath() {
  if (deadline_timer_ != 0) g_source_remove(deadline_timer_);
  for (guint source : signal_sources_) {
    if (source != 0) g_source_remove(source);
  }
  if (window_)
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void QuitPath::listen_for_signals() {
  signal_sources_[0] = g_unix_signal_add(SIGTERM, on_signal, this);
  signal_sources_[1] = g_unix_signal_add(SIGINT, on_signal, this);
}

void QuitPath::watch(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
}

void QuitPath::request(QuitFlow::Source source) {
  follow(flow_.request(QuitFlow::Clock::now(), source));
}

void QuitPath::follow(QuitFlow::Step step) {
  switch (step) {
    case QuitFlow::Step::AskPage:
      ask_page();
      break;
    case QuitFlow::Step::Wait:
      break;
    case QuitFlow::Step::End:
      if (deadline_timer_ != 0) g_source_remove(deadline_timer_);
      deadline_timer_ = 0;
      g_application_quit(G_APPLICATION(app_));
      break;
  }
}

void QuitPath::ask_page() {
  if (window_) gtk_widget_hide(GTK_WIDGET(window_));
  // With no page to ask, the flow is told at once that it answered, and no timer is started.
  if (!view_) {
    follow(flow_.page_answered());
    return;
  }
  // Started before the script call, so a page that never answers is still bounded by the deadline.
  deadline_timer_ = g_timeout_add(static_cast<guint>(flow_.limit().count()), on_deadline, this);
  webkit_web_view_call_async_javascript_function(view_, kBeforeQuitScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_page_answered, this);
}

gboolean QuitPath::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  path_of(self).request(QuitFlow::Source::Window);
  return TRUE;  // the window stays until the page has answered
}

gboolean QuitPath::on_signal(gpointer self) {
  path_of(self).request(QuitFlow::Source::Signal);
  return G_SOURCE_CONTINUE;
}

void QuitPath::on_page_answered(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // The value is released unread: completion of the call is itself the answer.
  if (value) g_object_unref(value);
  if (error) {
    // A page that cannot answer (still loading, gone) has nothing more to send.
    g_debug("the page's before-quit call failed: %s", error->message);
    g_error_free(error);
  }
  path_of(self).follow(path_of(self).flow_.page_answered());
}

gboolean QuitPath::on_deadline(gpointer self) {
  QuitPath& path = path_of(self);
  // Returning G_SOURCE_REMOVE destroys this source, so the id is cleared first; otherwise follow
  // would remove it a second time.
  path.deadline_timer_ = 0;
  const auto now = QuitFlow::Clock::now();
  const QuitFlow::Step step = path.flow_.check(now);
  if (step == QuitFlow::Step::Wait) {  // woken a little early: wait for the rest
    // Rounded up to whole milliseconds: with 0.4 ms left the timer gets 1, where truncation would
    // give 0 and wake early again.
    const auto rest =
        std::chrono::ceil<std::chrono::milliseconds>(path.flow_.deadline() - now).count();
    path.deadline_timer_ = g_timeout_add(static_cast<guint>(rest), on_deadline, self);
    return G_SOURCE_REMOVE;
  }
  g_message("the page did not finish its pending save in time; its draft stays on disk");
  path.follow(step);
  return G_SOURCE_REMOVE;
}

}  // namespace plotloom::gtk
