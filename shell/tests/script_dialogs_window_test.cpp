// The shell's script dialogs in a real GTK window with a real web view (needs a display;
// scripts/test-shell starts Xvfb when there is none): the page's alert, confirm and prompt
// open the program's own dialog, and the button pressed is what the page's call returns.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "main_loop.h"
#include "script_dialogs.h"

namespace plotloom::gtk {
namespace {

using plotloom::testing::spin_until;

GtkMessageDialog* shown_dialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkMessageDialog* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_MESSAGE_DIALOG(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

std::string button_label(GtkMessageDialog* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  return button ? gtk_button_get_label(GTK_BUTTON(button)) : "";
}

GtkEntry* entry_of(GtkMessageDialog* dialog) {
  GList* children =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
  GtkEntry* entry = nullptr;
  for (GList* c = children; c; c = c->next) {
    if (GTK_IS_ENTRY(c->data)) entry = GTK_ENTRY(c->data);
  }
  g_list_free(children);
  return entry;
}

struct Case {
  const char* call;          // the page's call; its result becomes the document's title
  const char* message;       // the text the dialog shows
  std::string accept_label;  // "" when the dialog has no such button
  std::string cancel_label;
  const char* typed;  // typed into the prompt's field, or null when there is none
  int response;
  const char* result;  // what the page's call returned, as text
};

class ScriptDialogsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    connect_script_dialogs(view, GTK_WINDOW(window), "织影工坊");
    gtk_widget_show_all(window);
  }
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
  }

  std::string title() const {
    const char* t = webkit_web_view_get_title(view);
    return t ? t : "";
  }

  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

TEST_F(ScriptDialogsWindow, ShowsTheProgramsDialogAndAnswersThePageWithTheButtonPressed) {
  const Case cases[] = {
      {"alert('保存失败:余额不足')", "保存失败:余额不足", "确定", "", nullptr, GTK_RESPONSE_ACCEPT,
       "undefined"},
      {"confirm('确定要删除这一集吗?')", "确定要删除这一集吗?", "确定", "取消", nullptr,
       GTK_RESPONSE_ACCEPT, "true"},
      {"confirm('确定要删除这一集吗?')", "确定要删除这一集吗?", "确定", "取消", nullptr,
       GTK_RESPONSE_CANCEL, "false"},
      // Closing the dialog another way (its close button, Escape) cancels too.
      {"confirm('确定要删除这一集吗?')", "确定要删除这一集吗?", "确定", "取消", nullptr,
       GTK_RESPONSE_DELETE_EVENT, "false"},
      {"prompt('新的集名', '第 7 集')", "新的集名", "确定", "取消", "第 8 集", GTK_RESPONSE_ACCEPT,
       "第 8 集"},
      {"prompt('新的集名', '第 7 集')", "新的集名", "确定", "取消", "第 8 集", GTK_RESPONSE_CANCEL,
       "null"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A fresh marker per case, so a title left from the previous case never counts.
    const std::string marker = "done" + std::to_string(++run) + ":";
    const std::string page =
        "<!doctype html><meta charset=utf-8><script>setTimeout(() => {"
        " const r = " +
        std::string(c.call) + "; document.title = '" + marker + "' + String(r); }, 0);</script>";
    webkit_web_view_load_html(view, page.c_str(), "https://dialogs.test/");

    ASSERT_TRUE(spin_until([] { return shown_dialog() != nullptr; })) << "no dialog shown";
    GtkMessageDialog* dialog = shown_dialog();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "织影工坊");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, nullptr);
    EXPECT_STREQ(text, c.message);
    g_free(text);
    EXPECT_EQ(button_label(dialog, GTK_RESPONSE_ACCEPT), c.accept_label);
    EXPECT_EQ(button_label(dialog, GTK_RESPONSE_CANCEL), c.cancel_label);

    GtkEntry* entry = entry_of(dialog);
    ASSERT_EQ(entry != nullptr, c.typed != nullptr);
    if (entry) {
      EXPECT_STREQ(gtk_entry_get_text(entry), "第 7 集");
      gtk_entry_set_text(entry, c.typed);
    }

    gtk_dialog_response(GTK_DIALOG(dialog), c.response);
    ASSERT_TRUE(spin_until([&] { return title().rfind(marker, 0) == 0; }))
        << "the page's call did not return; title: " << title();
    EXPECT_EQ(title(), marker + c.result);
    EXPECT_EQ(shown_dialog(), nullptr);
  }
}

// Pixels the title takes in the dialog's own font.
int title_width(GtkWidget* dialog) {
  PangoLayout* layout =
      gtk_widget_create_pango_layout(dialog, gtk_window_get_title(GTK_WINDOW(dialog)));
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

TEST_F(ScriptDialogsWindow, AShortMessageStillLeavesTheTitleBarRoomForTheWholeTitle) {
  webkit_web_view_load_html(
      view, "<!doctype html><meta charset=utf-8><script>setTimeout(() => alert('好'), 0)</script>",
      "https://dialogs.test/");
  ASSERT_TRUE(spin_until([] {
    GtkMessageDialog* d = shown_dialog();
    return d && gtk_widget_get_mapped(GTK_WIDGET(d));
  })) << "no dialog shown";
  GtkWidget* dialog = GTK_WIDGET(shown_dialog());
  // A title bar holds an icon and three buttons (minimise, maximise, close) beside the title,
  // each about a title bar's height wide: 160 pixels is room for them with their spacing.
  EXPECT_GE(gtk_widget_get_allocated_width(dialog), title_width(dialog) + 160);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(spin_until([] { return shown_dialog() == nullptr; }));
}

}  // namespace
}  // namespace plotloom::gtk
