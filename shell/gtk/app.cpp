#include "app.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.h"
#include "bridge_glue.h"
#include "build_settings.h"
#include "menu.h"
#include "painting.h"
#include "product.h"
#include "quit_path.h"
#include "session_bus_probe.h"
#include "window.h"

namespace plotloom::gtk {
namespace {

[[noreturn]] void fail_startup(const std::string& cause) {
  std::fprintf(stderr, "启动%s失败: %s\n", product::kName, cause.c_str());
  std::exit(101);
}

// A default build reads no argument of its own; an automation build reads exactly one.
bool automation_requested(int argc, char** argv) {
  if constexpr (build::kAutomation) {
    return argc == 2 && std::string_view(argv[1]) == "--automation";
  } else {
    (void)argc;
    (void)argv;
    return false;
  }
}

struct Shell {
  const AppContext* context;
  bool automation;
  bool composited;
  QuitPath* quit;
};

void on_startup(GtkApplication* app, gpointer data) {
  const auto* shell = static_cast<Shell*>(data);
  install_menu(app, shell->context->config, *shell->quit);
}

// Also reached when the program is started again while it runs: the second process hands
// its activation to this one over D-Bus and exits, and the open window comes to the front.
void on_activate(GtkApplication* app, gpointer data) {
  const auto* shell = static_cast<Shell*>(data);
  if (shell->quit->ending()) return;  // the hidden window is only finishing its save
  if (GList* windows = gtk_application_get_windows(app)) {
    gtk_window_present(GTK_WINDOW(windows->data));
    return;
  }
  create_main_window(app, *shell->context, shell->automation, shell->composited, *shell->quit);
}

// Decided before WebKit starts its web process, which reads the variable once. Answers
// whether the page is to be composited.
bool choose_drawing() {
  std::vector<std::string> dri;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) dri.emplace_back(name);
    g_dir_close(dir);
  }
  if (prefer_cpu_painting(dri, g_getenv(kCpuPaintingVariable) != nullptr)) {
    g_setenv(kCpuPaintingVariable, "1", FALSE);
  }
  return prefer_compositing(dri, g_getenv(kCompositingVariable) != nullptr);
}

// One instance per desktop session. An automation run stands alone, so a driven test window
// and a user's own window never take each other's place.
GApplicationFlags instance_flags(bool automation) {
  return automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
}

}  // namespace

void run(int argc, char** argv) {
  const bool automation = automation_requested(argc, argv);
  const bool composited = choose_drawing();
  const BuildSettings settings{
      std::string(build::kSessionFileKey, sizeof build::kSessionFileKey - 1), build::kDevServer};
  auto context = assemble_context_on_startup_thread(settings, embedded_asset_table());
  if (!context.ok()) fail_startup("cannot assemble the application context: " + context.error());

  const AppConfig& config = context.value().config;
  // Both parts of the window's WM_CLASS are the identifier, which the desktop entry's
  // StartupWMClass names (GDK would capitalise the class; set after it reads its options).
  g_set_prgname(config.identifier.c_str());
  if (!session_bus_answers(kSessionBusLimit)) {
    g_message("the session bus does not answer; starting without it");
    set_the_session_bus_aside();
  }
  if (!gtk_init_check(nullptr, nullptr)) fail_startup("cannot open the display");
  gdk_set_program_class(config.identifier.c_str());
  g_set_application_name(config.product_name.c_str());

  GtkApplication* app = gtk_application_new(config.identifier.c_str(), instance_flags(automation));
  if (app == nullptr) fail_startup("cannot create the application");
  QuitPath quit(app);
  quit.listen_for_signals();
  Shell shell{&context.value(), automation, composited, &quit};
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), &shell);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &shell);
  // Registering here, not inside g_application_run, so its failure gets the start-up
  // message and status instead of GLib's own. With no session bus GLib registers the
  // program as a lone instance.
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    fail_startup(std::string("cannot register the application: ") +
                 (error ? error->message : "unknown error"));
  }
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  // What the page had the shell write (its last draft, a cleared token) reaches the disk
  // before the program ends, within what is left of the quit's bound.
  const auto now = QuitFlow::Clock::now();
  if (!finish_bridge_commands(now)) {
    g_message("waiting for the page's last writes to reach the disk");
    if (!finish_bridge_commands(quit.ending() ? quit.deadline() : now + kQuitWaitLimit)) {
      g_message("the disk did not finish the page's last writes in time");
    }
  }
  g_object_unref(app);
  std::exit(status);
}

}  // namespace plotloom::gtk
