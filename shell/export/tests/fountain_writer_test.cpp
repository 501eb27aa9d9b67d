/*
 * Checks the Fountain text that write_fountain makes from a screenplay, first as one full document
 * and then for the marks that keep text from being read as something else.
 */
#include "fountain_writer.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

// CUT TO: stands bare, but 转场TO: needs the > mark to count as a transition. In the same way 她沉默着。
// is forced with ! while She waits. is not. The === page break stands between the episodes, not
// after the last.
TEST(FountainWriter, WritesEveryKindAsItsFountainElement) {
  const Screenplay screenplay{"重生之复仇千金",
                              "她死后重生，\n回到订婚宴前夜。",
                              {{1, "第1集 重生归来",
                                "第1场 咖啡馆 日 内\n旁白：三年前。\n（林晚推门而入）\n\n"
                                "林晚（冷笑）：好久不见。\nTom：hi\n她沉默着。\nShe waits.\n"
                                "（CUT TO:）\n转场TO:"},
                               {2, "", "【第二场 客厅】\n顾沉：走。"}}};
  EXPECT_EQ(write_fountain(screenplay),
            "Title: 重生之复仇千金\n"
            "Notes: 她死后重生， 回到订婚宴前夜。\n"
            "\n"
            "# 第1集 重生归来\n\n"
            ".第1场 咖啡馆 日 内\n\n"
            "@旁白 (V.O.)\n三年前。\n\n"
            "!林晚推门而入\n\n"
            "@林晚\n(冷笑)\n好久不见。\n\n"
            "@Tom\nhi\n\n"
            "!她沉默着。\n\n"
            "She waits.\n\n"
            "CUT TO:\n\n"
            "> 转场TO:\n\n"
            "===\n\n"
            "# 第 2 集\n\n"
            ".第二场 客厅\n\n"
            "@顾沉\n走。\n\n");
}

TEST(FountainWriter, EscapesEmphasisAndForcesActionThatWouldReadAsAnotherElement) {
  const Screenplay screenplay{"A*B",
                              "",
                              {{1, "t",
                                "（INT. 不是场景）\n（.点开头）\n（int. not a heading）\n"
                                "（> arrow）\n（a quiet room）\n林晚：*重要*_的_\\"}}};
  const std::string text = write_fountain(screenplay);
  EXPECT_NE(text.find("Title: A\\*B\n"), std::string::npos) << text;
  // The line feed in front of each piece ties the mark to the start of a line. The last piece has
  // no !, so ordinary action must stay unforced, although it begins with a letter.
  for (const char* forced : {"\n!INT. 不是场景\n", "\n!.点开头\n", "\n!int. not a heading\n",
                             "\n!> arrow\n", "\na quiet room\n"})
    EXPECT_NE(text.find(forced), std::string::npos) << forced << " in\n" << text;
  EXPECT_NE(text.find("\n\\*重要\\*\\_的\\_\\\\\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Notes:"), std::string::npos) << "no logline, no notes";
}

}  // namespace
}  // namespace plotloom::exporter
