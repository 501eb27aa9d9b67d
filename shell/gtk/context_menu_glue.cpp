/*
 * Replaces the items WebKit proposes for a right click with stock editing items, chosen by whether
 * the click hit editable content or a selection. Only the labels are set here; the stock actions
 * bring their own behaviour, so no activation handler is needed.
 */
#include "context_menu_glue.h"

#include "context_menu.h"

namespace plotloom::gtk {
namespace {

WebKitContextMenuAction stock_action(EditAction action) {
  switch (action) {
    case EditAction::Cut:
      return WEBKIT_CONTEXT_MENU_ACTION_CUT;
    case EditAction::Copy:
      return WEBKIT_CONTEXT_MENU_ACTION_COPY;
    case EditAction::Paste:
      return WEBKIT_CONTEXT_MENU_ACTION_PASTE;
    // Shares its branch with default, so a value outside the enum still returns an action.
    case EditAction::SelectAll:
    default:
      return WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
  const auto items = context_menu_items(webkit_hit_test_result_context_is_editable(hit),
                                        webkit_hit_test_result_context_is_selection(hit));
  webkit_context_menu_remove_all(menu);
  for (const ContextMenuItem& item : items) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action_with_label(
                                         stock_action(item.action), item.label));
  }
  return items.empty();  // handled: no menu at all
}

}  // namespace

void install_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace plotloom::gtk
