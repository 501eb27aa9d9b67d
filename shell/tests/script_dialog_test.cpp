/*
 * Checks the mapping from a script dialog's kind, title and message to what is shown, without
 * opening a window.
 */
#include "script_dialog.h"

#include <gtest/gtest.h>

namespace plotloom {
namespace {

struct Case {
  ScriptDialogKind kind;
  std::vector<std::pair<std::string, DialogAnswer>> buttons;
  DialogAnswer default_answer;
  bool has_entry;
};

TEST(ScriptDialogLook, EachKindGetsTheProductTitleTheMessageAndChineseButtons) {
  using enum DialogAnswer;
  // Button order is part of the expectation. LeavePage alone puts Accept first and defaults to
  // Cancel, so the default answer stays on the page.
  const Case cases[] = {
      {ScriptDialogKind::Alert, {{"确定", Accept}}, Accept, false},
      {ScriptDialogKind::Confirm, {{"取消", Cancel}, {"确定", Accept}}, Accept, false},
      {ScriptDialogKind::Prompt, {{"取消", Cancel}, {"确定", Accept}}, Accept, true},
      {ScriptDialogKind::LeavePage, {{"离开此页", Accept}, {"留在此页", Cancel}}, Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const ScriptDialogLook look = script_dialog_look(c.kind, "织影工坊", "保存失败:余额不足");
    EXPECT_EQ(look.title, "织影工坊");
    EXPECT_EQ(look.message, "保存失败:余额不足");
    std::vector<std::pair<std::string, DialogAnswer>> buttons;
    // Copied into pairs, which compare as a whole list, order included.
    for (const DialogButton& b : look.buttons) buttons.emplace_back(b.label, b.answer);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(look.default_answer, c.default_answer);
    EXPECT_EQ(look.has_entry, c.has_entry);
  }
}

TEST(ScriptDialogLook, KeepsTheMessageAsThePageGaveIt) {
  // The line break, the tags and the %s must come through unchanged, neither read as markup nor as
  // a format.
  const std::string message = "第一行\n第二行 <b>不是标记</b> %s";
  EXPECT_EQ(script_dialog_look(ScriptDialogKind::Alert, "织影工坊", message).message, message);
  EXPECT_EQ(script_dialog_look(ScriptDialogKind::Alert, "织影工坊", "").message, "");
}

}  // namespace
}  // namespace plotloom
