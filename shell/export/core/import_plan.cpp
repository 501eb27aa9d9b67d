/*
 * Merges the files read and the command line's options into one plan, then checks it against the
 * limits. Faults are gathered instead of returned at the first, and a plan comes back only when
 * that list is empty. Lengths are measured by `char_count` on decoded text, so a common Chinese
 * character counts once, not as its three UTF-8 bytes. `import_notice` words a plan for the user
 * and checks nothing itself.
 */
#include "import_plan.h"

#include <cmath>
#include <cstdio>

#include "text.h"

namespace plotloom::exporter {
namespace {

std::string number(long long value) { return std::to_string(value); }

std::string episode_name(std::size_t index, const std::string& heading) {
  std::string name = "第 " + number(static_cast<long long>(index) + 1) + " 集";
  if (!heading.empty()) name += "（" + heading + "）";
  return name;
}

std::string one_line(const std::string& text) { return trim(single_line(text)); }

}  // namespace

int char_count(std::string_view text) { return static_cast<int>(decode_utf8(text).size()); }

std::string yuan_text(double yuan) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "¥%.2f", std::round(yuan * 100) / 100);
  return buffer;
}

Result<ImportPlan> plan_import(const std::vector<ScreenplaySource>& sources,
                               const std::optional<std::string>& title,
                               const std::optional<std::string>& logline,
                               const std::string& fallback_title) {
  ImportPlan plan;
  // Runs parallel to `plan.scripts`: both grow together below, so `headings[i]` names the episode
  // of `scripts[i]` in a fault message.
  std::vector<std::string> headings;
  for (const ScreenplaySource& source : sources) {
    // The first file with a title that is not blank wins; later files only fill what is still
    // empty, and the logline may come from a different file.
    if (plan.title.empty()) plan.title = one_line(source.title);
    if (plan.logline.empty()) plan.logline = one_line(source.logline);
    for (const SourceEpisode& episode : source.episodes) {
      plan.scripts.push_back(episode.script);
      headings.push_back(one_line(episode.heading));
    }
  }
  if (title) plan.title = one_line(*title);
  if (logline) plan.logline = one_line(*logline);
  // A title given as blank still counts as given: `--title ""` overrides the files, skips this
  // fallback and ends in the empty-title fault.
  if (!title && plan.title.empty()) plan.title = one_line(fallback_title);

  std::vector<std::string> faults;
  const int title_chars = char_count(plan.title);
  if (title_chars == 0) faults.push_back("剧名不能为空：请用 --title 给出剧名");
  if (title_chars > kMaxTitleChars)
    faults.push_back("剧名最多 " + number(kMaxTitleChars) + " 个字，现在有 " + number(title_chars) +
                     " 个字：请用 --title 给出短一些的剧名");
  const int logline_chars = char_count(plan.logline);
  if (logline_chars == 0) faults.push_back("缺少一句话故事：文件里没有，请用 --logline 给出");
  if (logline_chars > kMaxLoglineChars)
    faults.push_back("一句话故事最多 " + number(kMaxLoglineChars) + " 个字，现在有 " +
                     number(logline_chars) + " 个字：请用 --logline 给出短一些的");
  if (plan.scripts.empty()) faults.push_back("文件里没有读到任何一集剧本");
  if (plan.scripts.size() > static_cast<std::size_t>(kMaxEpisodes))
    faults.push_back("每部短剧最多 " + number(kMaxEpisodes) + " 集，文件里有 " +
                     number(static_cast<long long>(plan.scripts.size())) + " 集");
  for (std::size_t i = 0; i < plan.scripts.size(); ++i) {
    const int chars = char_count(plan.scripts[i]);
    // Trimming serves only this test. The script is stored and counted untrimmed, so blank lines
    // around it use up the limit too.
    if (trim(plan.scripts[i]).empty())
      faults.push_back(episode_name(i, headings[i]) + "没有剧本内容");
    else if (chars > kMaxScriptChars)
      faults.push_back(episode_name(i, headings[i]) + "有 " + number(chars) +
                       " 个字，每集剧本最多 " + number(kMaxScriptChars) + " 个字");
  }
  if (!faults.empty()) {
    std::string message;
    // The line feed goes before each fault but the first, so three faults make three lines with
    // none trailing.
    for (const std::string& fault : faults) message += (message.empty() ? "" : "\n") + fault;
    return Error{message};
  }
  return plan;
}

std::string import_notice(const ImportPlan& plan, std::optional<double> balance_yuan) {
  long long chars = 0;
  for (const std::string& script : plan.scripts) chars += char_count(script);
  const long long episodes = static_cast<long long>(plan.scripts.size());
  // A drama of 3 episodes mentions 3 queued ones, a drama of 10 mentions 6.
  const long long queued = std::min<long long>(episodes, kEpisodesWrittenOnCreation);
  std::string out = "将新建短剧《" + plan.title + "》，共 " + number(episodes) +
                    " 集，并逐集存入导入的剧本（共 " + number(chars) + " 字）。\n";
  out += "一句话故事：" + plan.logline + "\n";
  out +=
      "新建后服务会按剧名和一句话故事自行生成世界观设定、角色和封面；它们是服务自己写的，"
      "不取自导入的剧本。\n";
  out += "服务新建短剧时还会为前 " + number(queued) +
         " 集排队自动撰写剧本，每写一集按剧本价格收费；导入的剧本在它们写出之前存入并取代"
         "它们，所以通常不收费；若有哪一集在存入前已被服务写出，那一集会被收费。\n";
  out += "角色画像和分镜画面只在你之后在窗口里要求时生成并收费。\n";
  if (balance_yuan) out += "当前余额：" + yuan_text(*balance_yuan) + "\n";
  return out;
}

}  // namespace plotloom::exporter
