/*
 * Fills in a dialog's look from its kind: the kind picks the buttons, the entry field and what
 * Enter chooses, while title and message are copied from the caller's views, so the result
 * outlives them.
 */
#include "script_dialog.h"

namespace plotloom {

ScriptDialogLook script_dialog_look(ScriptDialogKind kind, std::string_view product_name,
                                    std::string_view message) {
  // Accept is the starting answer; only the LeavePage case below replaces it.
  ScriptDialogLook look{std::string(product_name),
                        std::string(message),
                        {},
                        DialogAnswer::Accept,
                        kind == ScriptDialogKind::Prompt};
  switch (kind) {
    case ScriptDialogKind::Alert:
      look.buttons = {{"确定", DialogAnswer::Accept}};
      break;
    case ScriptDialogKind::Confirm:
    case ScriptDialogKind::Prompt:
      look.buttons = {{"取消", DialogAnswer::Cancel}, {"确定", DialogAnswer::Accept}};
      break;
    case ScriptDialogKind::LeavePage:
      // Staying is the safe choice: nothing typed is lost by a stray Enter.
      look.buttons = {{"离开此页", DialogAnswer::Accept}, {"留在此页", DialogAnswer::Cancel}};
      look.default_answer = DialogAnswer::Cancel;
      break;
  }
  return look;
}

}  // namespace plotloom
