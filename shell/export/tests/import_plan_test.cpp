/*
 * Checks how plan_import merges one or more source files into a single plan, and what
 * import_notice tells the user before the import. Title and logline may come from the command
 * line, the files or, for the title, the file name. The limits are tested at the last accepted
 * value and one past it.
 */
#include "import_plan.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

// Limits count characters, not bytes, so the tests repeat one Chinese character, which is three
// bytes in UTF-8 but counts once.
std::string repeat(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Episodes get an empty heading and the same script; zero episodes gives a source with nothing to
// import.
ScreenplaySource source(std::string title, std::string logline, int episodes,
                        const std::string& script = "林晚：走。") {
  ScreenplaySource out{std::move(title), std::move(logline), {}};
  for (int i = 0; i < episodes; ++i) out.episodes.push_back({"", script});
  return out;
}

TEST(ImportPlan, TakesTitleAndLoglineFromTheCommandLineTheFilesOrTheFileName) {
  const auto from_file = plan_import({source("夜", "她回来了。", 2)}, {}, {}, "剧本");
  ASSERT_TRUE(from_file.ok()) << from_file.error();
  EXPECT_EQ(from_file.value().title, "夜");
  EXPECT_EQ(from_file.value().logline, "她回来了。");
  EXPECT_EQ(from_file.value().scripts.size(), 2u);

  const auto given =
      plan_import({source("夜", "她回来了。", 1)}, {" 昼\n"}, {"他\t走了。"}, "剧本");
  // A value from the command line wins over the file. It is trimmed at both ends, and the tab
  // inside becomes a space.
  ASSERT_TRUE(given.ok()) << given.error();
  EXPECT_EQ(given.value().title, "昼");
  EXPECT_EQ(given.value().logline, "他 走了。");

  const auto named =
      plan_import({source("", "", 1), source("", "第二个文件的故事", 1)}, {}, {}, "重生之复仇千金");
  // Neither file has a title, so the file name serves. The logline is taken from the second file,
  // as the first has none.
  ASSERT_TRUE(named.ok()) << named.error();
  EXPECT_EQ(named.value().title, "重生之复仇千金");
  EXPECT_EQ(named.value().logline, "第二个文件的故事");
  EXPECT_EQ(named.value().scripts.size(), 2u) << "one file per episode adds up";
}

TEST(ImportPlan, RefusesWhatTheServiceWouldRefuseNamingEveryFault) {
  const std::string forty = repeat("剧", kMaxTitleChars);
  const std::string longest_script = repeat("字", kMaxScriptChars);
  struct {
    std::vector<ScreenplaySource> sources;
    std::optional<std::string> title;
    const char* fault;  // nullptr: accepted
  } cases[] = {
      {{source(forty, "故事", 1)}, {}, nullptr},
      {{source(forty + "剧", "故事", 1)}, {}, "剧名最多 40 个字，现在有 41 个字"},
      {{source("夜", "故事", 1)}, {""}, "剧名不能为空"},
      {{source("夜", repeat("故", kMaxLoglineChars), 1)}, {}, nullptr},
      {{source("夜", repeat("故", kMaxLoglineChars + 1), 1)}, {}, "一句话故事最多 300 个字"},
      {{source("夜", "", 1)}, {}, "缺少一句话故事"},
      {{source("夜", "故事", kMaxEpisodes)}, {}, nullptr},
      {{source("夜", "故事", kMaxEpisodes + 1)}, {}, "最多 100 集，文件里有 101 集"},
      {{source("夜", "故事", 0)}, {}, "没有读到任何一集剧本"},
      {{source("夜", "故事", 1, longest_script)}, {}, nullptr},
      {{source("夜", "故事", 1, longest_script + "字")}, {}, "第 1 集有 50001 个字"},
      {{source("夜", "故事", 1, " \n\t")}, {}, "第 1 集没有剧本内容"},
  };
  for (const auto& c : cases) {
    // The logline argument is left empty, so each row is judged by what its sources hold. The file
    // name x keeps a missing title from being a fault here.
    const auto plan = plan_import(c.sources, c.title, {}, "x");
    if (!c.fault) {
      EXPECT_TRUE(plan.ok()) << plan.error();
      continue;
    }
    ASSERT_FALSE(plan.ok()) << c.fault;
    EXPECT_NE(plan.error().find(c.fault), std::string::npos) << plan.error();
  }

  // Three faults in one source: a title of 41 characters, no logline and an empty second episode.
  // All must be in the one message, so the user need not fix them one run at a time. The episode
  // is named by number and heading.
  ScreenplaySource several = source(forty + "剧", "", 2);
  several.episodes[1] = {"第2集 空", ""};
  const auto all = plan_import({several}, {}, {}, "x");
  ASSERT_FALSE(all.ok());
  for (const char* fault : {"剧名最多", "缺少一句话故事", "第 2 集（第2集 空）没有剧本内容"})
    EXPECT_NE(all.error().find(fault), std::string::npos) << all.error();
}

TEST(ImportPlan, TheNoticeSaysWhatTheServiceWritesAndWhatMayCost) {
  // The script has 5 characters with its punctuation, and 8 episodes make the 40 the notice must
  // show.
  const auto plan = plan_import({source("夜", "她回来了。", 8, "林晚：走。")}, {}, {}, "x");
  ASSERT_TRUE(plan.ok());
  const std::string notice = import_notice(plan.value(), 12.3);
  for (const char* piece : {"《夜》，共 8 集", "共 40 字", "世界观", "角色", "封面", "前 6 集",
                            "收费", "当前余额：¥12.30"})
    EXPECT_NE(notice.find(piece), std::string::npos) << piece << "\n" << notice;
  // With an unknown balance the notice leaves the balance out instead of showing zero.
  EXPECT_EQ(import_notice(plan.value(), std::nullopt).find("余额"), std::string::npos);
}

}  // namespace
}  // namespace plotloom::exporter
