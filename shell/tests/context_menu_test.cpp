/*
 * Checks the context menu's labels and actions for all four combinations of editable and selected.
 * An editable spot gets the same four entries with or without a selection, other selected text
 * gets copy alone, and the rest gets an empty list.
 */
#include "context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotloom {
namespace {

// Copies the labels into strings so that a whole menu compares, order included, with one expected
// list.
std::vector<std::string> labels(const std::vector<ContextMenuItem>& items) {
  std::vector<std::string> out;
  for (const ContextMenuItem& item : items) out.emplace_back(item.label);
  return out;
}

TEST(ContextMenu, EditingWhereTheTextIsAndNothingOfABrowser) {
  struct Case {
    bool editable;
    bool selected;
    std::vector<std::string> labels;
    std::vector<EditAction> actions;
  };
  using enum EditAction;
  const Case cases[] = {
      {true, false, {"剪切", "复制", "粘贴", "全选"}, {Cut, Copy, Paste, SelectAll}},
      {true, true, {"剪切", "复制", "粘贴", "全选"}, {Cut, Copy, Paste, SelectAll}},
      {false, true, {"复制"}, {Copy}},
      {false, false, {}, {}},  // plain page, an image, a link: no menu
  };
  for (const Case& c : cases) {
    const auto items = context_menu_items(c.editable, c.selected);
    EXPECT_EQ(labels(items), c.labels) << "editable=" << c.editable << " selected=" << c.selected;
    // Compared apart from the labels, in the same order, so a right label carrying the wrong
    // action still fails.
    std::vector<EditAction> actions;
    for (const ContextMenuItem& item : items) actions.push_back(item.action);
    EXPECT_EQ(actions, c.actions) << "editable=" << c.editable << " selected=" << c.selected;
  }
}

}  // namespace
}  // namespace plotloom
