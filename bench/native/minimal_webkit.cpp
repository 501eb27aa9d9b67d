// The floor the window is compared with: one GTK window of the same size holding one
// WebKitGTK web view with an ephemeral context, nothing else.
// Usage: minimal_webkit [--automation] [--engine-features] [--serve DIR] [URL]
//   --serve DIR   serves DIR's files through app://localhost/ (as the shell serves its
//                 embedded files), an unknown path answering DIR/index.html; the page
//                 opened is URL, or app://localhost/ when no URL is given
//   --automation  lets WebKitWebDriver drive the view
//   --engine-features
//                 sets the engine features the shell's window sets (engine_features.h), so
//                 that a page's cost can be told apart from what those settings change
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "engine_features.h"

namespace {

std::string g_root;  // the served folder, when serving

const char* content_type(const std::string& path) {
  auto ends = [&](const char* s) {
    const size_t n = std::strlen(s);
    return path.size() >= n && path.compare(path.size() - n, n, s) == 0;
  };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.find("..") != std::string::npos || path.empty() || path == "/") path = "/index.html";
  gchar* data = nullptr;
  gsize size = 0;
  std::string file = g_root + path;
  if (!g_file_get_contents(file.c_str(), &data, &size, nullptr)) {
    file = g_root + "/index.html";
    path = "/index.html";
    if (!g_file_get_contents(file.c_str(), &data, &size, nullptr)) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
  }
  GInputStream* stream =
      g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, content_type(path));
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), view);
}

void on_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bool automation = false;
  bool engine_features = false;
  std::string url;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) {
      automation = true;
    } else if (std::strcmp(argv[i], "--engine-features") == 0) {
      engine_features = true;
    } else if (std::strcmp(argv[i], "--serve") == 0 && i + 1 < argc) {
      g_root = argv[++i];
    } else {
      url = argv[i];
    }
  }
  if (url.empty() && !g_root.empty()) url = "app://localhost/";
  if (url.empty()) {
    g_printerr("usage: minimal_webkit [--automation] [--engine-features] [--serve DIR] [URL]\n");
    return 2;
  }

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_automation_allowed(context, automation);
  if (!g_root.empty()) {
    webkit_web_context_register_uri_scheme(context, "app", on_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  }
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", automation, nullptr));
  g_object_unref(context);
  if (engine_features) {
    plotloom::gtk::apply_engine_features(webkit_web_view_get_settings(view),
                                         plotloom::gtk::kEngineFeatures);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_close), window);
  if (automation) {
    g_signal_connect(webkit_web_view_get_context(view), "automation-started",
                     G_CALLBACK(on_automation_started), view);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
