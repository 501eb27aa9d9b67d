/*
 * Checks how a screenplay line is classified and split into text and speaker. One table is built
 * into this file and another is read from JSON at run time; both go through classify_line and
 * compare kind, text and speaker. The remaining tests cover splitting a script into lines, broken
 * UTF-8, and separating a speaker's name from a trailing direction.
 */
#include "script_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace plotloom::exporter {
namespace {

// Holds one line and its expected result; text is what remains once brackets, labels or the
// speaker are taken off.
struct Case {
  const char* line;
  LineKind kind;
  const char* text;
  // Empty unless given, so rows that are not dialogue also check that no speaker is reported.
  const char* speaker = "";
};

// The renderer's worked example and its edge cases: the same line must come out as the same kind
// with the same text in an export as in the window.
const Case kCases[] = {
    {"第1场 咖啡馆 日 内", LineKind::Scene, "第1场 咖啡馆 日 内"},
    {"【第二场 林家客厅】", LineKind::Scene, "第二场 林家客厅"},
    {"【回忆】", LineKind::Plain, "【回忆】"},
    {"INT. 林家客厅 - 夜", LineKind::Scene, "INT. 林家客厅 - 夜"},
    {"Internet 断了", LineKind::Scene, "Internet 断了"},
    {"场景：咖啡馆", LineKind::Scene, "场景：咖啡馆"},
    {"第 3 场", LineKind::Scene, "第 3 场"},
    {"第一二三四场", LineKind::Plain, "第一二三四场"},
    {"  内景 客厅 夜  ", LineKind::Scene, "内景 客厅 夜"},
    {"旁白：三年前的今天，她死在了这里。", LineKind::Narration, "三年前的今天，她死在了这里。"},
    {"VO: 她回来了。", LineKind::Narration, "她回来了。"},
    {"v.o：远处", LineKind::Narration, "远处"},
    {"画外音 : 远处传来钟声", LineKind::Narration, "远处传来钟声"},
    {"V.O.: 不是旁白", LineKind::Dialogue, "不是旁白", "V.O."},
    {"（林晚推门而入，环顾四周）", LineKind::Action, "林晚推门而入，环顾四周"},
    {"(林晚推门）", LineKind::Action, "林晚推门"},
    {"()", LineKind::Action, ""},
    {"动作：顾沉放下咖啡杯", LineKind::Action, "顾沉放下咖啡杯"},
    {"（画面：雨夜）", LineKind::Action, "雨夜"},
    {"林晚：你终于来了。", LineKind::Dialogue, "你终于来了。", "林晚"},
    {"林晚（冷笑）：好久不见。", LineKind::Dialogue, "好久不见。", "林晚（冷笑）"},
    {"小明 ：嗯", LineKind::Dialogue, "嗯", "小明 "},
    {"一二三四五六七八  ：刚好", LineKind::Dialogue, "刚好", "一二三四五六七八"},
    {"她看着窗外，没有说话：心里很乱。", LineKind::Plain, "她看着窗外，没有说话：心里很乱。"},
    {"一二三四五六七八九：太长", LineKind::Plain, "一二三四五六七八九：太长"},
    {"一二三四五六七😀：emoji counts two", LineKind::Plain, "一二三四五六七😀：emoji counts two"},
    {"林晚：", LineKind::Plain, "林晚："},
    {"\t\u3000", LineKind::Gap, ""},
};

// The speaker length decides the close cases: eight characters still make dialogue, and nine make
// the line plain. Spaces before the colon do not count towards it, but an emoji counts as two, so
// seven characters and an emoji are 9 and too long.
TEST(ScriptLines, ClassifiesLikeTheWindowsRenderer) {
  for (const Case& c : kCases) {
    const ScriptLine line = classify_line(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.text, c.text) << c.line;
    EXPECT_EQ(line.speaker, c.speaker) << c.line;
  }
}

// The table every reader of a screenplay is tested against (the window's renderer, its
// script inspector, the local service's storyboard split and this exporter).
TEST(ScriptLines, ClassifiesTheSharedTableOfScreenplayLines) {
  std::ifstream file(PLOTLOOM_SCREENPLAY_LINES_FILE);
  // With exceptions off, a missing or malformed file gives a discarded value, which the next check
  // reports along with the path.
  const nlohmann::json table = nlohmann::json::parse(file, nullptr, false);
  ASSERT_TRUE(table.is_object()) << "cannot read " << PLOTLOOM_SCREENPLAY_LINES_FILE;
  const std::map<std::string, LineKind> kinds = {
      {"gap", LineKind::Gap},
      {"scene", LineKind::Scene},
      {"narration", LineKind::Narration},
      {"action", LineKind::Action},
      {"dialogue", LineKind::Dialogue},
      {"plain", LineKind::Plain},
  };
  // An empty list would let the loop pass without checking anything. A missing key fails here as
  // well, since it reads as null.
  ASSERT_FALSE(table["lines"].empty());
  for (const nlohmann::json& c : table["lines"]) {
    const std::string text = c["line"];
    const ScriptLine line = classify_line(text);
    // at throws on a kind name that is not in the map, so a new kind in the shared table fails the
    // test instead of being passed over.
    EXPECT_EQ(line.kind, kinds.at(c["kind"])) << text;
    EXPECT_EQ(line.text, c["text"].get<std::string>()) << text;
    // Rows may leave the speaker out, which then means an empty one.
    EXPECT_EQ(line.speaker, c.value("speaker", "")) << text;
  }
}

TEST(ScriptLines, OneEntryPerLineFeedWithCarriageReturnsTrimmed) {
  const auto lines = classify_screenplay("第1场 咖啡馆\r\n\n\n林晚：你好\r\n");
  // Four line feeds make five entries: the empty piece after the last one counts as a gap.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].kind, LineKind::Scene);
  EXPECT_EQ(lines[0].text, "第1场 咖啡馆");
  EXPECT_EQ(lines[1].kind, LineKind::Gap);
  EXPECT_EQ(lines[2].kind, LineKind::Gap);
  EXPECT_EQ(lines[3].text, "你好");
  EXPECT_EQ(lines[4].kind, LineKind::Gap);
}

TEST(ScriptLines, InvalidUtf8IsReadNotDropped) {
  const ScriptLine line = classify_line("林晚：\xff好");
  EXPECT_EQ(line.kind, LineKind::Dialogue);
  // The bad byte is replaced by U+FFFD, and the character after it is still read.
  EXPECT_EQ(line.text, "\uFFFD好");
}

// A direction is split off only when there is a name before the brackets and something inside
// them; otherwise the whole text stays the name. Both full-width and ASCII brackets work, and
// spaces after the name are trimmed.
TEST(ScriptLines, SpeakerSplitsOffATrailingDirection) {
  struct {
    const char* speaker;
    const char* name;
    const char* direction;
  } cases[] = {
      {"林晚（冷笑）", "林晚", "冷笑"}, {"Tom (quietly)", "Tom", "quietly"}, {"小明 ", "小明", ""},
      {"（冷笑）", "（冷笑）", ""},     {"林晚（）", "林晚（）", ""},
  };
  for (const auto& c : cases) {
    const Speaker speaker = split_speaker(c.speaker);
    EXPECT_EQ(speaker.name, c.name) << c.speaker;
    EXPECT_EQ(speaker.parenthetical, c.direction) << c.speaker;
  }
}

}  // namespace
}  // namespace plotloom::exporter
