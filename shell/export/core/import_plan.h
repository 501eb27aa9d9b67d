// What an import will create: the drama's title and logline and each episode's screenplay, from
// the files read and the command line, checked against the service's limits before anything is
// asked of it; and what the user is told before it goes ahead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "result.h"
#include "screenplay_source.h"

namespace plotloom::exporter {

// The service's limits for a new drama and a stored screenplay, in characters (code points).
inline constexpr int kMaxTitleChars = 40;
inline constexpr int kMaxLoglineChars = 300;
inline constexpr int kMaxEpisodes = 100;
inline constexpr int kMaxScriptChars = 50000;
// The episodes whose screenplays the service starts writing by itself when a drama is created.
inline constexpr int kEpisodesWrittenOnCreation = 6;

struct ImportPlan {
  std::string title;
  std::string logline;
  std::vector<std::string> scripts;  // one per episode, in order
};

// `sources` in the order of the files; --title and --logline win over what the files name, and
// `fallback_title` (the first file's name) stands in when neither names one. Every limit that
// is broken is named, one per line, in Chinese.
Result<ImportPlan> plan_import(const std::vector<ScreenplaySource>& sources,
                               const std::optional<std::string>& title,
                               const std::optional<std::string>& logline,
                               const std::string& fallback_title);

// What will be done and what the service does by itself (and may charge for), before asking.
std::string import_notice(const ImportPlan& plan, std::optional<double> balance_yuan);

// A sum of money as the window shows it: ¥12.30.
std::string yuan_text(double yuan);

// Characters as the service counts them: code points.
int char_count(std::string_view text);

}  // namespace plotloom::exporter
