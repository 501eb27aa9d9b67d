/*
 * Checks the Final Draft XML that write_fdx makes from a screenplay. The first test compares a
 * whole document byte for byte, so a change in spacing, attribute order or paragraph types shows
 * up there. The second looks for single fragments and covers escaping and characters that XML does
 * not allow.
 */
#include "fdx_writer.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

// One script line can give several paragraphs: 林晚（冷笑）：好久不见。 becomes Character, Parenthetical and
// Dialogue. Narration gets the cue 旁白 (V.O.). The second episode has no heading, so its New Act is
// made from its number, 第 2 集.
TEST(FdxWriter, WritesATitlePageAndEveryLineAsATypedParagraph) {
  const Screenplay screenplay{"重生之复仇千金",
                              "她死后重生。",
                              {{1, "第1集 重生归来",
                                "第1场 咖啡馆 日 内\n旁白：三年前。\n（林晚推门而入）\n"
                                "林晚（冷笑）：好久不见。\n（CUT TO:）"},
                               {2, "", "顾沉：走。"}}};
  EXPECT_EQ(write_fdx(screenplay),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
            "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n"
            "  <Content>\n"
            "    <Paragraph Type=\"New Act\"><Text>第1集 重生归来</Text></Paragraph>\n"
            "    <Paragraph Type=\"Scene Heading\"><Text>第1场 咖啡馆 日 内</Text></Paragraph>\n"
            "    <Paragraph Type=\"Character\"><Text>旁白 (V.O.)</Text></Paragraph>\n"
            "    <Paragraph Type=\"Dialogue\"><Text>三年前。</Text></Paragraph>\n"
            "    <Paragraph Type=\"Action\"><Text>林晚推门而入</Text></Paragraph>\n"
            "    <Paragraph Type=\"Character\"><Text>林晚</Text></Paragraph>\n"
            "    <Paragraph Type=\"Parenthetical\"><Text>(冷笑)</Text></Paragraph>\n"
            "    <Paragraph Type=\"Dialogue\"><Text>好久不见。</Text></Paragraph>\n"
            "    <Paragraph Type=\"Transition\"><Text>CUT TO:</Text></Paragraph>\n"
            "    <Paragraph Type=\"New Act\"><Text>第 2 集</Text></Paragraph>\n"
            "    <Paragraph Type=\"Character\"><Text>顾沉</Text></Paragraph>\n"
            "    <Paragraph Type=\"Dialogue\"><Text>走。</Text></Paragraph>\n"
            "  </Content>\n"
            "  <ElementSettings Type=\"New Act\">\n"
            "    <Paragraph Alignment=\"Center\" StartsNewPage=\"Yes\"/>\n"
            "  </ElementSettings>\n"
            "  <TitlePage>\n"
            "    <Content>\n"
            "      <Paragraph Alignment=\"Center\"><Text>重生之复仇千金</Text></Paragraph>\n"
            "      <Paragraph Alignment=\"Center\"><Text></Text></Paragraph>\n"
            "      <Paragraph Alignment=\"Center\"><Text>她死后重生。</Text></Paragraph>\n"
            "    </Content>\n"
            "  </TitlePage>\n"
            "</FinalDraft>\n");
}

// The bracketed rows become action without their brackets. \x07 is a control character and
// \xef\xbf\xbe is U+FFFE; XML 1.0 allows neither, so both are dropped and the text around them is
// kept.
TEST(FdxWriter, EscapesMarkupAndDropsWhatXmlCannotHold) {
  struct {
    const char* line;
    const char* paragraph;
  } cases[] = {
      {"（a < b & c > d）", "<Text>a &lt; b &amp; c &gt; d</Text>"},
      {"林晚：\"走\"", "<Text>&quot;走&quot;</Text>"},
      {"（响铃\x07了）", "<Text>响铃了</Text>"},
      {"（\xef\xbf\xbe尾）", "<Text>尾</Text>"},
  };
  for (const auto& c : cases) {
    // Only the Text element is searched for, so these rows do not check the paragraph type. The
    // full output is printed on failure.
    const std::string fdx = write_fdx({"t", "", {{1, "e", c.line}}});
    EXPECT_NE(fdx.find(c.paragraph), std::string::npos) << c.line << "\n" << fdx;
  }
  const std::string titled = write_fdx({"A&B", "", {{1, "<1>", "（x）"}}});
  EXPECT_NE(titled.find("<Text>A&amp;B</Text>"), std::string::npos) << titled;
  EXPECT_NE(titled.find("<Text>&lt;1&gt;</Text>"), std::string::npos) << titled;
  // On the title page an empty paragraph stands between title and logline. Without a logline there
  // must be no such paragraph, or a reader would see the start of a second group.
  EXPECT_EQ(titled.find("<Text></Text>"), std::string::npos) << "no logline, no second group";
}

}  // namespace
}  // namespace plotloom::exporter
