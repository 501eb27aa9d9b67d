/*
 * Answers the view's "script-dialog" signal by building a GTK message dialog and returning at
 * once; the user's answer arrives later in on_response. A heap-allocated Shown record links the
 * two handlers: on_script_dialog fills it, on_response reads and deletes it. script_dialog_look
 * decides the title, message and buttons, and the code here turns its answers into GTK responses
 * and the responses back into the page's result.
 */
#include "script_dialogs.h"

#include "script_dialog.h"

namespace plotloom::gtk {
namespace {

struct Shown {
  WebKitScriptDialog* dialog;  // held until the user answers
  GtkWidget* entry;            // the prompt's text field, or null
};

struct Target {
  GtkWindow* window;
  std::string title;
};

ScriptDialogKind kind_of(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return ScriptDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return ScriptDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return ScriptDialogKind::LeavePage;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    // A type this switch does not name is shown as an alert, and on_response likewise stores no
    // answer for it.
    default:
      return ScriptDialogKind::Alert;
  }
}

int response_of(DialogAnswer answer) {
  return answer == DialogAnswer::Accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL;
}

// Any other response (closing the dialog, Escape) cancels.
void on_response(GtkDialog* widget, int response, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  const bool accepted = response == GTK_RESPONSE_ACCEPT;
  // The answer has to be stored before webkit_script_dialog_close, which lets the waiting script
  // go on with whatever is set by then.
  switch (webkit_script_dialog_get_dialog_type(shown->dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(shown->dialog, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // A cancelled prompt sets no text, so the script gets null; accepting an empty field gives
      // it an empty string instead.
      if (accepted) {
        webkit_script_dialog_prompt_set_text(shown->dialog,
                                             gtk_entry_get_text(GTK_ENTRY(shown->entry)));
      }
      break;
    default:
      break;
  }
  webkit_script_dialog_close(shown->dialog);
  webkit_script_dialog_unref(shown->dialog);
  delete shown;
  gtk_widget_destroy(GTK_WIDGET(widget));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
  const auto* target = static_cast<const Target*>(data);
  const ScriptDialogLook look =
      script_dialog_look(kind_of(webkit_script_dialog_get_dialog_type(dialog)), target->title,
                         webkit_script_dialog_get_message(dialog));

  // The message is the page's text, so it goes in through "%s": a percent sign in it must not be
  // read as a format.
  GtkWidget* widget = gtk_message_dialog_new(
      target->window,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", look.message.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), look.title.c_str());
  // A short message makes a narrow dialog, and a window manager's title bar then cut the
  // title to "…" beside its icon and buttons.
  gtk_widget_set_size_request(widget, kScriptDialogMinWidth, -1);
  for (const DialogButton& button : look.buttons) {
    gtk_dialog_add_button(GTK_DIALOG(widget), button.label.c_str(), response_of(button.answer));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(widget), response_of(look.default_answer));

  GtkWidget* entry = nullptr;
  if (look.has_entry) {
    entry = gtk_entry_new();
    const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(GTK_ENTRY(entry), initial ? initial : "");
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget));
    gtk_container_add(GTK_CONTAINER(area), entry);
  }

  // The extra reference keeps the dialog valid after this handler returns. Returning TRUE tells
  // WebKit that the dialog is handled here.
  auto* shown = new Shown{webkit_script_dialog_ref(dialog), entry};
  g_signal_connect(widget, "response", G_CALLBACK(on_response), shown);
  gtk_widget_show_all(widget);
  return TRUE;
}

}  // namespace

void connect_script_dialogs(WebKitWebView* view, GtkWindow* window, const std::string& title) {
  // The connection owns the Target: the closure's notify deletes it when the handler is
  // disconnected or the view is finalized.
  g_signal_connect_data(
      view, "script-dialog", G_CALLBACK(on_script_dialog), new Target{window, title},
      [](gpointer data, GClosure*) { delete static_cast<Target*>(data); },
      static_cast<GConnectFlags>(0));
}

}  // namespace plotloom::gtk
