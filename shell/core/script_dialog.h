// What the window shows when the page calls alert(), confirm() or prompt(), or asks before
// leaving: a dialog of the program's own, titled with the product name and with Chinese
// buttons, instead of the web view's default (its title names the page's address and its
// buttons are in the system's language).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plotloom {

enum class ScriptDialogKind { Alert, Confirm, Prompt, LeavePage };

// What a button does with the page's question: accept (OK, leave) or cancel.
enum class DialogAnswer { Accept, Cancel };

struct DialogButton {
  std::string label;
  DialogAnswer answer;
};

struct ScriptDialogLook {
  std::string title;
  std::string message;
  std::vector<DialogButton> buttons;  // in the order shown, left to right
  DialogAnswer default_answer;        // what Enter chooses
  bool has_entry;                     // a text field holding the prompt's default text
};

ScriptDialogLook script_dialog_look(ScriptDialogKind kind, std::string_view product_name,
                                    std::string_view message);

}  // namespace plotloom
