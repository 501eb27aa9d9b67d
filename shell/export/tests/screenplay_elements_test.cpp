/*
 * Checks how script lines become typed screenplay elements, one line at a time and then as a whole
 * script.
 */
#include "screenplay_elements.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

using K = ElementKind;

// Speech splits into a cue, an optional direction and the words; only the narrator's cue is marked
// voice_over. A transition must be in capitals: CUT TO: is one, while Walk TO: stays action. An
// empty line gives no element.
TEST(ScreenplayElements, EachLineBecomesTheElementsOfItsKind) {
  struct {
    const char* line;
    std::vector<Element> elements;
  } cases[] = {
      {"第1场 咖啡馆 日 内", {{K::SceneHeading, "第1场 咖啡馆 日 内"}}},
      {"【第二场 客厅】", {{K::SceneHeading, "第二场 客厅"}}},
      {"旁白：三年前。", {{K::Character, "旁白", true}, {K::Dialogue, "三年前。"}}},
      {"林晚：你来了。", {{K::Character, "林晚"}, {K::Dialogue, "你来了。"}}},
      {"顾沉（冷笑）：好久不见。",
       {{K::Character, "顾沉"}, {K::Parenthetical, "冷笑"}, {K::Dialogue, "好久不见。"}}},
      {"（林晚推门而入）", {{K::Action, "林晚推门而入"}}},
      {"她沉默着。", {{K::Action, "她沉默着。"}}},
      {"（CUT TO:）", {{K::Transition, "CUT TO:"}}},
      {"FADE OUT.", {{K::Transition, "FADE OUT."}}},
      {"（Walk TO:）", {{K::Action, "Walk TO:"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const auto elements = screenplay_elements(c.line);
    // Fatal on a size mismatch, because the loop indexes both lists by the same position.
    ASSERT_EQ(elements.size(), c.elements.size()) << c.line;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(elements[i].kind, c.elements[i].kind) << c.line << " #" << i;
      EXPECT_EQ(elements[i].text, c.elements[i].text) << c.line << " #" << i;
      EXPECT_EQ(elements[i].voice_over, c.elements[i].voice_over) << c.line << " #" << i;
    }
  }
}

TEST(ScreenplayElements, KeepsTheLinesOrderAndLeavesBlankLinesOut) {
  const auto elements = screenplay_elements("第1场 街\n\n（雨）\n林晚：走。\n\n（CUT TO:）");
  std::vector<K> kinds;
  for (const Element& e : elements) kinds.push_back(e.kind);
  // The spoken line gives two kinds and the blank lines none, so four written lines make five
  // elements.
  EXPECT_EQ(kinds,
            (std::vector<K>{K::SceneHeading, K::Action, K::Character, K::Dialogue, K::Transition}));
}

}  // namespace
}  // namespace plotloom::exporter
