// The one way the program ends: the window manager's close request, Ctrl+W, Ctrl+Q, the
// menu's items and SIGTERM/SIGINT all come here. The window hides at once; the program
// quits once the page answers that its pending save is done, or at QuitFlow's limit.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "quit_flow.h"

namespace plotloom::gtk {

class QuitPath {
 public:
  explicit QuitPath(GtkApplication* app);
  ~QuitPath();
  QuitPath(const QuitPath&) = delete;
  QuitPath& operator=(const QuitPath&) = delete;

  // Listens for SIGTERM and SIGINT for the rest of the run.
  void listen_for_signals();
  // The main window's close request goes here instead of destroying it.
  void watch(GtkWindow* window, WebKitWebView* view);

  void request(QuitFlow::Source source);
  bool ending() const { return flow_.ending(); }
  // When a quit that has begun must be over.
  QuitFlow::Clock::time_point deadline() const { return flow_.deadline(); }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_signal(gpointer self);
  static void on_page_answered(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_deadline(gpointer self);

  void follow(QuitFlow::Step step);
  void ask_page();

  GtkApplication* app_;
  QuitFlow flow_;
  GtkWindow* window_ = nullptr;  // weak: null once destroyed
  WebKitWebView* view_ = nullptr;
  guint deadline_timer_ = 0;
  guint signal_sources_[2] = {0, 0};
};

}  // namespace plotloom::gtk
