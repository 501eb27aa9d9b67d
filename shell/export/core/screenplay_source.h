// A screenplay brought in from a file: its title and logline when the file names them, and its
// episodes, each with its heading (when it has one) and its text as the window's screenplay
// lines. Fountain, Final Draft (.fdx) and plain text are read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "screenplay_elements.h"

namespace plotloom::exporter {

struct SourceEpisode {
  std::string heading;  // 第1集 重生归来, or "" when the file names none
  std::string script;
};

struct ScreenplaySource {
  std::string title;
  std::string logline;
  std::vector<SourceEpisode> episodes;
};

enum class SourceFormat { Fountain, Fdx, Plain };

// By the file's extension (.fountain, .spmd, .fdx); any other file that opens as Final Draft
// XML or with a Fountain title page is read as that, the rest as plain text.
SourceFormat source_format(std::string_view file_name, std::string_view content);

// Episodes start at level-1 sections (# 第1集 …); text before the first belongs to the first.
ScreenplaySource read_fountain(std::string_view text);

// Episodes start at New Act paragraphs; the title page's first group is the title, its second
// the logline. A file that is not well-formed XML is refused.
Result<ScreenplaySource> read_fdx(std::string_view xml);

// Episodes start at lines like "# 第1集 …" or "第1集 …"; the rest is kept line for line.
ScreenplaySource read_plain(std::string_view text);

Result<ScreenplaySource> read_source(std::string_view content, SourceFormat format);

// The cue of a Fountain or Final Draft character: 旁白 (V.O.) → 旁白, spoken off screen.
Element character_cue(std::string_view text);

}  // namespace plotloom::exporter
