/*
 * Two flags pick the menu, `editable` first: a text field gets all four entries even with nothing
 * selected.
 */
#include "context_menu.h"

namespace plotloom {

std::vector<ContextMenuItem> context_menu_items(bool editable, bool text_selected) {
  if (editable) {
    return {{EditAction::Cut, "剪切"},
            {EditAction::Copy, "复制"},
            {EditAction::Paste, "粘贴"},
            {EditAction::SelectAll, "全选"}};
  }
  if (text_selected) return {{EditAction::Copy, "复制"}};
  return {};
}

}  // namespace plotloom
