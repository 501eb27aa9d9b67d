#include "window.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "bridge_glue.h"
#include "build_settings.h"
#include "certificate_watch.h"
#include "context_menu_glue.h"
#include "engine_features.h"
#include "menu.h"
#include "navigation_glue.h"
#include "page_recovery.h"
#include "product.h"
#include "scheme_handler.h"
#include "script_dialogs.h"
#include "web_data.h"
#include "window_sight_glue.h"
#include "window_state.h"

namespace plotloom::gtk {
namespace {

// GLib's strings are borrowed and not freed here; a null becomes an empty string.
UserFolders user_folders() {
  const char* data = g_get_user_data_dir();
  const char* cache = g_get_user_cache_dir();
  return UserFolders{data ? data : "", cache ? cache : ""};
}

// Returns a new reference that the caller must drop. g_bytes_new copies the pixels and the pixbuf
// holds its own reference to that copy, so the icon does not depend on the context's storage. The
// data is RGBA with 8 bits per channel and rows without padding: a width of 32 gives a row stride
// of 128 bytes.
GdkPixbuf* window_icon(const AppContext& context) {
  GBytes* pixels = g_bytes_new(context.window_icon.data(), context.window_icon.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize,
                                              kWindowIconSize, kWindowIconSize * 4);
  g_bytes_unref(pixels);
  return icon;
}

// The driver asks for a browsing context once per session: hand it the main view.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

// Runs when a driver opens a session. The create-web-view handler is connected here, before the
// driver can ask for a view, and the main view travels through both signals as user data.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, product::kPackageName);
  webkit_application_info_set_version(info, product::kVersionMajor, product::kVersionMinor,
                                      product::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), view);
}

// The window and the view are the page's background colour before the page paints, so a
// start never shows GTK's light grey first; the menu bar on it gets the page's text colours. The
// menus themselves are windows of their own and keep GTK's look.
void paint_page_background(GtkWidget* window, WebKitWebView* view) {
  GdkRGBA colour;
  if (!gdk_rgba_parse(&colour, build::kPageBackground)) return;
  webkit_web_view_set_background_color(view, &colour);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "plotloom-main");
  const std::string rules =
      std::string("window.plotloom-main { background-color: ") + build::kPageBackground +
      "; }\nwindow.plotloom-main menubar > menuitem { color: " + build::kPageSecondaryText +
      "; }\nwindow.plotloom-main menubar > menuitem:hover { color: " + build::kPageText + "; }";
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, rules.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// Clears the context's web cache on the main thread, from whichever thread signs out; the
// returned function keeps the context alive as long as it lives.
std::function<void()> sign_out_clears_cache(WebKitWebContext* web_context) {
  std::shared_ptr<WebKitWebContext> held(WEBKIT_WEB_CONTEXT(g_object_ref(web_context)),
                                         [](WebKitWebContext* c) { g_object_unref(c); });
  return [held] {
    g_main_context_invoke(
        nullptr,
        [](gpointer c) {
          clear_web_cache(static_cast<WebKitWebContext*>(c));
          g_object_unref(c);
          return G_SOURCE_REMOVE;
        },
        g_object_ref(held.get()));
  };
}

// A page (or the driver) closing the view closes the window, and with it the application.
void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

void create_main_window(GtkApplication* app, const AppContext& context, bool automation,
                        bool composited, QuitPath& quit) {
  const AppConfig& config = context.config;
  // Of the page's data only the HTTP cache outlives the run (beside what the commands store).
  WebKitWebContext* web_context = create_web_context(user_folders());
  webkit_web_context_set_automation_allowed(web_context, automation);
  register_asset_scheme(web_context, config.scheme.c_str(), *context.assets);

  auto* state = new WindowState(
      Bridge(
          context.invoke_key, config.app_origin,
          CommandEnv{user_folders(), context.session_file_key, sign_out_clears_cache(web_context)},
          [](std::string_view line) {
            g_debug("%.*s", static_cast<int>(line.size()), line.data());
          }),
      config.app_origin);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The bridge answers through the content manager, so the state lives exactly as long.
  g_object_weak_ref(
      G_OBJECT(content), [](gpointer p, GObject*) { delete static_cast<WindowState*>(p); }, state);
  install_bridge(content, *state);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", automation, nullptr));
  state->watch(view);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  for (const std::string& unknown : apply_engine_features(settings, kEngineFeatures)) {
    g_debug("this WebKitGTK has no feature %s; left as it is", unknown.c_str());
  }
  if (!composited) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  install_context_menu(view);
  install_navigation_policy(view, *state);
  watch_certificate_failures(view);
  g_object_unref(content);  // the view holds both from here on
  g_object_unref(web_context);

  GtkWidget* window = gtk_application_window_new(app);
  state->watch(GTK_WINDOW(window));
  gtk_window_set_title(GTK_WINDOW(window), config.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.window.width, config.window.height);
  GdkGeometry limits{};
  limits.min_width = config.window.min_width;
  limits.min_height = config.window.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  GdkPixbuf* icon = window_icon(context);
  gtk_window_set_icon(GTK_WINDOW(window), icon);
  g_object_unref(icon);
  add_window_actions(GTK_APPLICATION_WINDOW(window), *state);
  paint_page_background(window, view);
  quit.watch(GTK_WINDOW(window), view);
  recover_page_when_its_process_ends(view, config.page_url, quit);

  if (automation) {
    g_signal_connect(webkit_web_view_get_context(view), "automation-started",
                     G_CALLBACK(on_automation_started), view);
  }
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  connect_script_dialogs(view, GTK_WINDOW(window), config.product_name);
  watch_window_sight(GTK_WINDOW(window), view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, config.page_url.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace plotloom::gtk
