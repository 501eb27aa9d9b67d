/*
 * Loads the page again when the view's web process ends unexpectedly, whether by a crash or at the
 * memory limit. The address is fixed when the handler is connected, so recovery goes to that page
 * with the restart query added, not to wherever the view was.
 */
#include "page_recovery.h"

namespace plotloom::gtk {
namespace {

// Owned by the signal connection, which deletes it on disconnect; `quit` is only borrowed and must
// outlive the view.
struct Recovery {
  std::string restarted_url;
  const QuitPath* quit;
};

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  const auto* recovery = static_cast<const Recovery*>(data);
  // Ended on purpose (the view going away), or while quitting: nothing is left to show.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || recovery->quit->ending()) return;
  g_message("the web process ended (%s); reloading the page",
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
  webkit_web_view_load_uri(view, recovery->restarted_url.c_str());
}

}  // namespace

void recover_page_when_its_process_ends(WebKitWebView* view, std::string page_url,
                                        const QuitPath& quit) {
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(on_terminated),
      new Recovery{std::move(page_url) + kRestartedQuery, &quit},
      [](gpointer data, GClosure*) { delete static_cast<Recovery*>(data); },
      static_cast<GConnectFlags>(0));
}

}  // namespace plotloom::gtk
