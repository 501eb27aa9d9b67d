/*
 * Builds the menu bar and binds its items, by action name, to handlers at two levels. Names
 * starting with "app." resolve in the application's action map, whose handlers get the
 * configuration or the quit path; names starting with "win." resolve in the window's map, whose
 * handlers get the window state. The menu and the shortcuts refer to actions by name alone, so a
 * name has to match in the menu, the shortcut table and the action entries; a menu item whose
 * action is not found stays insensitive.
 */
#include "menu.h"

namespace plotloom::gtk {
namespace {

struct MenuItem {
  const char* label;
  const char* action;
};

// Returns a new reference that the caller owns; append_submenu() takes it over. The labels and
// action names are copied into the menu, so they need to live only until this returns.
GMenu* section(std::initializer_list<MenuItem> items) {
  GMenu* menu = g_menu_new();
  for (const MenuItem& item : items) g_menu_append(menu, item.label, item.action);
  return menu;
}

// Consumes the sections: the new menu takes its own reference to each, so the one from section()
// is dropped here, and likewise the bar keeps the submenu alive after the last unref. A section
// passed in must not be used again by the caller. Sections have no heading and are set apart by
// separators.
void append_submenu(GMenu* bar, const char* label, std::initializer_list<GMenu*> sections) {
  GMenu* menu = g_menu_new();
  for (GMenu* part : sections) {
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(part));
    g_object_unref(part);
  }
  g_menu_append_submenu(bar, label, G_MENU_MODEL(menu));
  g_object_unref(menu);
}

// The application's actions get the configuration, which lives as long as the application.
void on_about(GSimpleAction*, GVariant*, gpointer data) {
  const auto& config = *static_cast<const AppConfig*>(data);
  GtkWindow* parent =
      gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
  // Our own dialog rather than GTK's stock one, whose title and button follow the locale:
  // the program speaks Chinese whatever the locale is.
  GtkWidget* about = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), g_get_application_name());
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), config.version.c_str());
  // After the name, which sets GTK's own "About …" title.
  const std::string title = "关于" + config.product_name;
  gtk_window_set_title(GTK_WINDOW(about), title.c_str());
  // Without an active window the dialog still opens, only with no logo set here and no parent to
  // stay above or close with.
  if (parent) {
    gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(about), gtk_window_get_icon(parent));
    gtk_window_set_transient_for(GTK_WINDOW(about), parent);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(about), TRUE);
  }
  gtk_window_set_modal(GTK_WINDOW(about), TRUE);
  // The dialog's stock close button answers with DELETE_EVENT, the same response as closing the
  // dialog by its frame, so it is looked up by that response to be relabelled.
  if (GtkWidget* close =
          gtk_dialog_get_widget_for_response(GTK_DIALOG(about), GTK_RESPONSE_DELETE_EVENT)) {
    gtk_button_set_label(GTK_BUTTON(close), "关闭");
  }
  // The dialog is shown without a nested loop: on_about() returns at once, and whichever response
  // comes first destroys it.
  g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(about);
}

void on_quit(GSimpleAction*, GVariant*, gpointer quit) {
  static_cast<QuitPath*>(quit)->request(QuitFlow::Source::Window);
}

// The window's actions get its state; `w` names it as GtkWindow below.
GtkWindow* window_of(gpointer state) { return static_cast<WindowState*>(state)->window; }

// Does nothing while the state holds no view, so the editing actions may fire before the view
// exists or after it is gone. The command acts on whatever has the focus inside the page.
void run_editing(gpointer state, const char* command) {
  if (WebKitWebView* view = static_cast<WindowState*>(state)->view) {
    webkit_web_view_execute_editing_command(view, command);
  }
}

// Asks rather than destroys: gtk_window_close() raises the same delete-event as the window frame's
// close button, so a handler there can still hold the window open.
void on_close(GSimpleAction*, GVariant*, gpointer w) { gtk_window_close(window_of(w)); }
void on_undo(GSimpleAction*, GVariant*, gpointer w) { run_editing(w, WEBKIT_EDITING_COMMAND_UNDO); }
void on_redo(GSimpleAction*, GVariant*, gpointer w) { run_editing(w, WEBKIT_EDITING_COMMAND_REDO); }
void on_cut(GSimpleAction*, GVariant*, gpointer w) { run_editing(w, WEBKIT_EDITING_COMMAND_CUT); }
void on_copy(GSimpleAction*, GVariant*, gpointer w) { run_editing(w, WEBKIT_EDITING_COMMAND_COPY); }
void on_paste(GSimpleAction*, GVariant*, gpointer w) {
  run_editing(w, WEBKIT_EDITING_COMMAND_PASTE);
}
void on_select_all(GSimpleAction*, GVariant*, gpointer w) {
  run_editing(w, WEBKIT_EDITING_COMMAND_SELECT_ALL);
}
void on_minimize(GSimpleAction*, GVariant*, gpointer w) { gtk_window_iconify(window_of(w)); }

// A toggle that reads the window's present state, so it stays right when the user maximized or
// restored the window by other means.
void on_maximize(GSimpleAction*, GVariant*, gpointer w) {
  GtkWindow* window = window_of(w);
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

// Also a toggle. The state is read from the GDK window, which is null until the widget is
// realized; in that case the window counts as not full screen and full screen is requested.
void on_fullscreen(GSimpleAction*, GVariant*, gpointer w) {
  GtkWindow* window = window_of(w);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  const bool is_fullscreen =
      gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN);
  if (is_fullscreen) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

}  // namespace

void install_menu(GtkApplication* app, const AppConfig& config, QuitPath& quit_path) {
  // Two separate calls, because one call passes the same user data to all its entries: on_about()
  // casts it to the configuration, on_quit() to the quit path. An entry moved to the other table
  // would cast the wrong object.
  static const GActionEntry about_action[] = {{"about", on_about, nullptr, nullptr, nullptr, {}}};
  // User data is a plain gpointer, hence the const_cast; on_about() casts back to const and only
  // reads.
  g_action_map_add_action_entries(G_ACTION_MAP(app), about_action, 1,
                                  const_cast<AppConfig*>(&config));
  static const GActionEntry quit_action[] = {{"quit", on_quit, nullptr, nullptr, nullptr, {}}};
  g_action_map_add_action_entries(G_ACTION_MAP(app), quit_action, 1, &quit_path);

  const std::string about = "关于" + config.product_name;
  const std::string quit = "退出" + config.product_name;
  GMenu* bar = g_menu_new();
  append_submenu(bar, config.product_name.c_str(),
                 {section({{about.c_str(), "app.about"}}), section({{quit.c_str(), "app.quit"}})});
  append_submenu(bar, "文件", {section({{"关闭窗口", "win.close"}})});
  append_submenu(bar, "编辑",
                 {section({{"撤销", "win.undo"}, {"重做", "win.redo"}}),
                  section({{"剪切", "win.cut"},
                           {"复制", "win.copy"},
                           {"粘贴", "win.paste"},
                           {"全选", "win.select-all"}})});
  append_submenu(bar, "视图", {section({{"切换全屏", "win.fullscreen"}})});
  append_submenu(bar, "窗口",
                 {section({{"最小化", "win.minimize"}, {"最大化", "win.maximize"}}),
                  section({{"关闭窗口", "win.close"}})});
  // A menu needs an item to draw: with none, GTK opened 帮助 as an empty box.
  append_submenu(bar, "帮助", {section({{about.c_str(), "app.about"}})});
  // The application holds its own reference to the bar, so the local one is dropped next.
  gtk_application_set_menubar(app, G_MENU_MODEL(bar));
  g_object_unref(bar);

  // Keys are a null-terminated list, so two slots hold one shortcut and its terminator; a second
  // shortcut for an action needs a larger array.
  struct Accel {
    const char* action;
    const char* keys[2];
  };
  static const Accel accels[] = {
      {"app.quit", {"<Primary>q", nullptr}},  {"win.close", {"<Primary>w", nullptr}},
      {"win.undo", {"<Primary>z", nullptr}},  {"win.redo", {"<Primary><Shift>z", nullptr}},
      {"win.cut", {"<Primary>x", nullptr}},   {"win.copy", {"<Primary>c", nullptr}},
      {"win.paste", {"<Primary>v", nullptr}}, {"win.select-all", {"<Primary>a", nullptr}},
      {"win.fullscreen", {"F11", nullptr}},   {"win.minimize", {"<Primary>m", nullptr}},
  };
  for (const Accel& accel : accels) {
    gtk_application_set_accels_for_action(app, accel.action, accel.keys);
  }
}

// The action map keeps the bare names; the "win." prefix in the menu comes from the window's own
// action group. Each handler here receives `state` as its user data.
void add_window_actions(GtkApplicationWindow* window, WindowState& state) {
  static const GActionEntry actions[] = {
      {"close", on_close, nullptr, nullptr, nullptr, {}},
      {"undo", on_undo, nullptr, nullptr, nullptr, {}},
      {"redo", on_redo, nullptr, nullptr, nullptr, {}},
      {"cut", on_cut, nullptr, nullptr, nullptr, {}},
      {"copy", on_copy, nullptr, nullptr, nullptr, {}},
      {"paste", on_paste, nullptr, nullptr, nullptr, {}},
      {"select-all", on_select_all, nullptr, nullptr, nullptr, {}},
      {"fullscreen", on_fullscreen, nullptr, nullptr, nullptr, {}},
      {"minimize", on_minimize, nullptr, nullptr, nullptr, {}},
      {"maximize", on_maximize, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), actions, G_N_ELEMENTS(actions), &state);
}

}  // namespace plotloom::gtk
