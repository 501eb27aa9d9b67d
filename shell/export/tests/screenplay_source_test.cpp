/*
 * Checks the readers that turn Fountain, Final Draft and plain text into a screenplay source. Two
 * tests send one sample through a writer, its reader and the writer again, with imported
 * rebuilding the Screenplay between the steps. The others feed in files with features our writers
 * do not produce, and check how a format is recognised.
 */
#include "screenplay_source.h"

#include <gtest/gtest.h>

#include "fdx_writer.h"
#include "fountain_writer.h"

namespace plotloom::exporter {
namespace {

// Every kind of line the window knows, text that is markup in Fountain or XML, and a transition.
const Screenplay kDrama{
    "重生之复仇千金",
    "被继母害死的林家大小姐重生回到订婚宴前夜。",
    {{1, "第1集 重生归来",
      "第1场 咖啡馆 日 内\n旁白：三年前的今天，她死在了这里。\n（林晚推门而入，环顾四周）\n"
      "林晚：你终于来了。\n顾沉（冷笑）：好久不见。\nTom：hi there, *old* friend_\n"
      "动作：顾沉放下咖啡杯\n她看着窗外，没有说话：心里很乱。\n\n【第二场 林家客厅】\n"
      "VO: 她回来了。\nINT. LIVING ROOM - NIGHT\n林晚：A & B <C> \"D\" \\ #1 !\n（CUT TO:）\n"
      "（.点开头的动作）\n（@不是角色）"},
     {2, "第2集 订婚宴", "第1场 宴会厅 夜 内\n顾沉：走。\n（二人离去）"}}};

// The screenplay an import would store, as the exporter reads it back.
Screenplay imported(const ScreenplaySource& source) {
  // Episodes are numbered from 1 by position, since a source episode carries only a heading and a
  // script. A reader that lost or swapped an episode would therefore change the text written
  // again.
  Screenplay out{source.title, source.logline, {}};
  int number = 0;
  for (const SourceEpisode& episode : source.episodes)
    out.episodes.push_back({++number, episode.heading, episode.script});
  return out;
}

// The script strings are not compared; what counts is that the imported script exports to the same
// bytes. A line may come back in another notation as long as it reads as the same elements.
TEST(ScreenplaySource, OurFountainComesBackAsTheSameScreenplay) {
  const std::string fountain = write_fountain(kDrama);
  const ScreenplaySource source = read_fountain(fountain);
  EXPECT_EQ(source.title, kDrama.title);
  EXPECT_EQ(source.logline, kDrama.logline);
  ASSERT_EQ(source.episodes.size(), 2u);
  EXPECT_EQ(source.episodes[0].heading, "第1集 重生归来");
  EXPECT_EQ(write_fountain(imported(source)), fountain);
}

TEST(ScreenplaySource, OurFinalDraftComesBackAsTheSameScreenplay) {
  const std::string fdx = write_fdx(kDrama);
  const auto source = read_fdx(fdx);
  ASSERT_TRUE(source.ok()) << source.error();
  EXPECT_EQ(source.value().title, kDrama.title);
  EXPECT_EQ(source.value().logline, kDrama.logline);
  ASSERT_EQ(source.value().episodes.size(), 2u);
  EXPECT_EQ(source.value().episodes[1].heading, "第2集 订婚宴");
  EXPECT_EQ(write_fdx(imported(source.value())), fdx);
  // Also ties the two formats together: a screenplay that went through Final Draft must give the
  // same Fountain text as the one that never left.
  EXPECT_EQ(write_fountain(imported(source.value())), write_fountain(kDrama));
}

// Headings are found with or without # marks, with spaces round the number and with Chinese
// numerals. A line that merely begins with 第二集 and runs on as a sentence stays in the script.
// Carriage returns and the blank line before the next heading are dropped.
TEST(ScreenplaySource, PlainTextSplitsAtEpisodeHeadingsAndKeepsEveryLine) {
  const ScreenplaySource source = read_plain(
      "# 第1集 重生归来\n第1场 咖啡馆 日 内\n林晚：你来了。\n\n第 2 集 订婚宴\r\n（雨）\n"
      "第二集的台词里提到第3集。\n##第三集\n顾沉：走。\n");
  ASSERT_EQ(source.episodes.size(), 3u);
  EXPECT_EQ(source.episodes[0].heading, "第1集 重生归来");
  EXPECT_EQ(source.episodes[0].script, "第1场 咖啡馆 日 内\n林晚：你来了。");
  EXPECT_EQ(source.episodes[1].heading, "第 2 集 订婚宴");
  EXPECT_EQ(source.episodes[1].script, "（雨）\n第二集的台词里提到第3集。");
  EXPECT_EQ(source.episodes[2].heading, "第三集");
  EXPECT_EQ(source.episodes[2].script, "顾沉：走。");

  const ScreenplaySource whole = read_plain("第1场 街\n林晚：走。\n");
  ASSERT_EQ(whole.episodes.size(), 1u) << "no heading: the file is one episode";
  EXPECT_EQ(whole.episodes[0].heading, "");
  EXPECT_EQ(whole.episodes[0].script, "第1场 街\n林晚：走。");
}

// Indented title lines are joined with spaces. The comment, synopsis, note and sub-section leave
// nothing in the script, while the scene number #12# stays.
TEST(ScreenplaySource, ReadsFountainWrittenElsewhere) {
  const ScreenplaySource source = read_fountain(
      "Title:\n    THE LONG\n    NIGHT\nAuthor: Someone\nNotes: A night.\n\n"
      "/* cut: an old scene */\n"
      "= the synopsis is not a line\n\n"
      "INT. HOUSE - DAY #12#\n\n"
      "JOHN\n(quietly)\nHello.\nAre you there?\n\n"
      "MARY (V.O.)\nYes.\n\n"
      "[[a note]]\n\n"
      "> THE END <\n\n"
      "She waits.\nThe door opens.\n\n"
      "CUT TO:\n\n"
      "@李雷\n你好。\n\n"
      "## a sub-section is only outline\n\n"
      ".客厅 夜\n");
  EXPECT_EQ(source.title, "THE LONG NIGHT");
  EXPECT_EQ(source.logline, "A night.");
  // A section with two # marks must not start an episode, so the file remains a single one.
  ASSERT_EQ(source.episodes.size(), 1u);
  // The script repeats the speaker on each spoken line, as JOHN has two, but the direction goes
  // with the first only. The forced heading .客厅 夜 comes back with 场景 in front in place of its dot.
  EXPECT_EQ(source.episodes[0].script,
            "INT. HOUSE - DAY #12#\n"
            "JOHN（quietly）：Hello.\nJOHN：Are you there?\n"
            "MARY（V.O.）：Yes.\n"
            "THE END\nShe waits.\nThe door opens.\nCUT TO:\n"
            "李雷：你好。\n"
            "场景 客厅 夜");
}

// Paragraphs nested in SceneProperties and ScriptNote are not script lines and are skipped, yet
// those inside DualDialogue are read. Text runs are joined as they stand, so " - DAY" brings its
// own space. Entities are decoded, &#x6797; being 林, and CDATA is kept literally.
TEST(ScreenplaySource, ReadsFinalDraftWrittenElsewhere) {
  const auto source = read_fdx(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<FinalDraft DocumentType=\"Script\" Version=\"3\"><Content>\n"
      "<Paragraph Type=\"Scene Heading\"><SceneProperties><Paragraph><Text>not a line</Text>"
      "</Paragraph></SceneProperties><Text>INT. HOUSE</Text><Text> - DAY</Text></Paragraph>\n"
      "<Paragraph Type=\"Action\"><Text>Tom &amp; Jerry &#x6797;</Text>"
      "<ScriptNote><Paragraph><Text>a note</Text></Paragraph></ScriptNote></Paragraph>\n"
      "<Paragraph><DualDialogue>"
      "<Paragraph Type=\"Character\"><Text>林晚</Text></Paragraph>"
      "<Paragraph Type=\"Dialogue\"><Text>走。</Text></Paragraph>"
      "<Paragraph Type=\"Character\"><Text>旁白 (V.O.)</Text></Paragraph>"
      "<Paragraph Type=\"Parenthetical\"><Text>（轻声）</Text></Paragraph>"
      "<Paragraph Type=\"Dialogue\"><Text>她回来了。</Text></Paragraph>"
      "</DualDialogue></Paragraph>\n"
      "<Paragraph Type=\"Shot\"><Text><![CDATA[CLOSE ON <hand>]]></Text></Paragraph>\n"
      "</Content><TitlePage><Content>"
      "<Paragraph><Text>夜</Text></Paragraph><Paragraph><Text>归来</Text></Paragraph>"
      "</Content></TitlePage></FinalDraft>");
  ASSERT_TRUE(source.ok()) << source.error();
  // No empty paragraph parts the two title lines, so both belong to the title and no logline is
  // found.
  EXPECT_EQ(source.value().title, "夜 归来") << "one group: the title";
  EXPECT_EQ(source.value().logline, "");
  ASSERT_EQ(source.value().episodes.size(), 1u);
  // The narrator's cue loses its (V.O.) and its direction, and comes back as the plain 旁白： form.
  EXPECT_EQ(source.value().episodes[0].script,
            "INT. HOUSE - DAY\nTom & Jerry 林\n林晚：走。\n旁白：她回来了。\nCLOSE ON <hand>");

  // An unclosed element, text that is not XML and mismatched tags must give an error, not a partly
  // read screenplay.
  for (const char* broken : {"<FinalDraft><Content>", "not xml at all <", "<a></b>"})
    EXPECT_FALSE(read_fdx(broken).ok()) << broken;
}

// A known extension decides in either case, even for an empty file. The two .txt rows share a name
// and differ in result, so there the content decides: a Title: key means Fountain, but an episode
// heading with # is still plain text.
TEST(ScreenplaySource, KnowsEachFormatByNameOrContent) {
  struct {
    const char* name;
    const char* content;
    SourceFormat format;
  } cases[] = {
      {"a.fountain", "林晚：走。", SourceFormat::Fountain},
      {"A.FDX", "", SourceFormat::Fdx},
      {"a.spmd", "", SourceFormat::Fountain},
      {"a.xml", "<?xml version=\"1.0\"?>\n<FinalDraft>", SourceFormat::Fdx},
      {"a.txt", "Title: 夜\n\n.客厅", SourceFormat::Fountain},
      {"a.txt", "# 第1集\n林晚：走。", SourceFormat::Plain},
      {"剧本", "第1场 街", SourceFormat::Plain},
  };
  for (const auto& c : cases)
    EXPECT_EQ(source_format(c.name, c.content), c.format) << c.name << " " << c.content;
}

}  // namespace
}  // namespace plotloom::exporter
