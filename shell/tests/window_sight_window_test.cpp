// What the page hears of its window's sight, in a real GTK window under X (needs a display;
// scripts/test-shell starts Xvfb, which reports coverings as no compositing desktop hides them).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "main_loop.h"
#include "window_sight_glue.h"

namespace plotloom::gtk {
namespace {

using plotloom::testing::spin_until;

// The page writes what it last heard into its title.
constexpr char kPage[] = R"(<!doctype html><title>nothing heard</title><script>
  addEventListener("windowsight", (e) => { document.title = e.detail.seen ? "seen" : "unseen"; });
</script>)";

// Holds a shown 400 by 300 window with a web view, the sight watcher attached and the test page
// loaded. The tests change the window and then read the page's title, the only channel by which
// the page answers.
class WindowSightWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here ends SetUp early, but TearDown still runs, hence the null defaults and the
    // checks there.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    watch_window_sight(GTK_WINDOW(window), view);
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer loads) {
                       // The counter is passed by address, so the fixture must outlive the
                       // signals.
                       if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(loads);
                     }),
                     &loads);
    gtk_widget_show_all(window);
    load_page();
  }
  void load_page() {
    // Taken before the load starts, so an earlier finished load cannot satisfy the wait.
    const int before = loads;
    webkit_web_view_load_html(view, kPage, "about:blank");
    ASSERT_TRUE(spin_until([&] { return loads > before; }));
  }
  void TearDown() override {
    if (cover) gtk_widget_destroy(cover);
    if (window) gtk_widget_destroy(window);
  }

  bool heard(const std::string& what) const {
    const char* title = webkit_web_view_get_title(view);
    // The title may be null, which counts as not heard.
    return title && what == title;
  }

  int loads = 0;
  GtkWidget* window = nullptr;
  GtkWidget* cover = nullptr;
  WebKitWebView* view = nullptr;
};

TEST_F(WindowSightWindow, HidingTheWindowAndShowingItAgainIsTold) {
  gtk_widget_hide(window);
  EXPECT_TRUE(spin_until([&] { return heard("unseen"); }));
  gtk_widget_show(window);
  EXPECT_TRUE(spin_until([&] { return heard("seen"); }));
}

TEST_F(WindowSightWindow, AWindowCoveringItWhollyIsToldAndSoIsItsGoing) {
  // A popup bypasses the window manager, so it stays at 0,0, and its 600 by 500 overlaps the whole
  // window.
  cover = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_default_size(GTK_WINDOW(cover), 600, 500);
  gtk_window_move(GTK_WINDOW(cover), 0, 0);
  gtk_widget_show(cover);
  EXPECT_TRUE(spin_until([&] { return heard("unseen"); }));
  gtk_widget_destroy(cover);
  // Keeps TearDown from destroying the cover a second time.
  cover = nullptr;
  EXPECT_TRUE(spin_until([&] { return heard("seen"); }));
}

TEST_F(WindowSightWindow, APageLoadedWhileTheWindowIsCoveredIsToldAtOnce) {
  cover = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_default_size(GTK_WINDOW(cover), 600, 500);
  gtk_window_move(GTK_WINDOW(cover), 0, 0);
  gtk_widget_show(cover);
  ASSERT_TRUE(spin_until([&] { return heard("unseen"); }));
  // The fresh page starts as "nothing heard", so "unseen" has to be told again although the
  // window's state has not changed.
  load_page();
  EXPECT_TRUE(spin_until([&] { return heard("unseen"); }));
}

}  // namespace
}  // namespace plotloom::gtk
