/*
 * Turns the files named on the command line into an import plan, then has the drama written from
 * that plan. Planning reads, checks and parses without a service at hand, so a bad file ends the
 * import before the account is touched. Running reads the balance, prints the notice, waits for a
 * yes unless told to skip it, and writes. Each failure goes back to the caller as a message ready
 * to print.
 */
#include "import_run.h"

#include <glib.h>

#include <iostream>
#include <string>

#include "drama_writer.h"
#include "file_io.h"
#include "output.h"
#include "screenplay_source.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

// Far above 100 episodes of 50,000 characters in any of the formats.
constexpr std::size_t kMaxImportBytes = 64u << 20;

std::string file_stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot in first place is not taken as the start of an extension: "a/b.txt" gives "b", but
  // "a/.notes" stays ".notes".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

Outcome<ScreenplaySource> read_one(const std::string& path) {
  auto content = read_regular_file(path, kMaxImportBytes);
  if (!content.ok()) return Failure{ExitStatus::Failed, "读不了 " + path + "：" + content.error()};
  std::string text = std::move(content.value());
  // A byte order mark is valid UTF-8, so it would pass the check below and reach the parser as
  // part of the first line.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return Failure{ExitStatus::Failed, path + " 不是 UTF-8 文本：请先另存为 UTF-8"};
  auto source = read_source(text, source_format(path, text));
  if (!source.ok()) return Failure{ExitStatus::Failed, path + "：" + source.error()};
  return source.value();
}

// The user's yes; anything else, or no answer at all (no terminal, nothing piped in), is a no.
Outcome<bool> confirmed() {
  std::cerr << "继续导入吗？[y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) {
    std::cerr << '\n';
    return Failure{ExitStatus::Failed,
                   "没有收到确认（标准输入没有回答），什么也没有创建：要直接导入请加 --yes"};
  }
  const std::string word = trim(answer);
  if (word == "y" || word == "Y" || word == "yes" || word == "是") return true;
  return Failure{ExitStatus::Failed, "已取消，什么也没有创建"};
}

}  // namespace

Outcome<ImportPlan> prepare_import(const ImportCommand& command) {
  std::vector<ScreenplaySource> sources;
  for (const std::string& path : command.files) {
    auto source = read_one(path);
    if (!source.ok()) return source.failure();
    sources.push_back(std::move(source.value()));
  }
  // Needs at least one file, because the first one's name is read without a check.
  auto plan = plan_import(sources, command.title, command.logline, file_stem(command.files[0]));
  if (!plan.ok()) return Failure{ExitStatus::Failed, plan.error()};
  return plan.value();
}

Outcome<bool> run_import(Service& service, const ImportPlan& plan, bool yes, const Progress& say) {
  auto before = read_balance(service);
  if (!before.ok()) return before.failure();
  std::cerr << import_notice(plan, before.value());
  if (!yes) {
    auto go = confirmed();
    if (!go.ok()) return go;
  }
  auto drama = write_drama(service, plan, say);
  if (!drama.ok()) return drama.failure();
  auto after = read_balance(service);
  // The drama exists by now, so a failed second balance reading drops this message and does not
  // fail the import.
  if (after.ok()) say("balance " + yuan_text(before.value()) + " → " + yuan_text(after.value()));
  return deliver(drama.value().id + '\t' + single_line(plan.title) + '\t' +
                     std::to_string(plan.scripts.size()) + '\n',
                 "-");
}

}  // namespace plotloom::exporter
