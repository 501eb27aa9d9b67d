// A screenplay's lines, classified by the same rules the window's screenplay renderer uses,
// so an export shows every line as the kind the user saw it as.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plotloom::exporter {

enum class LineKind { Gap, Scene, Narration, Action, Dialogue, Plain };

struct ScriptLine {
  LineKind kind;
  std::string text;     // what the renderer shows; for dialogue the speech
  std::string speaker;  // dialogue only, exactly as written before the colon
};

ScriptLine classify_line(std::string_view line);

// One entry per line feed separated line, blank lines included.
std::vector<ScriptLine> classify_screenplay(std::string_view screenplay);

// A dialogue speaker split into the name and a trailing bracketed direction:
// 林晚（冷笑） → 林晚 and 冷笑.
struct Speaker {
  std::string name;
  std::string parenthetical;
};
Speaker split_speaker(std::string_view speaker);

}  // namespace plotloom::exporter
