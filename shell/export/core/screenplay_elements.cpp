/*
 * Maps each classified script line to zero, one or several elements, in script order, which the
 * writers then format. Spoken lines expand into a cue, an optional parenthetical and the dialogue;
 * gaps vanish.
 */
#include "screenplay_elements.h"

#include <algorithm>

#include "script_lines.h"

namespace plotloom::exporter {
namespace {

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The order matters: the Fountain writer puts no blank line before a parenthetical or dialogue, so
// they must directly follow their cue.
void add_speech(std::vector<Element>& out, Element cue, const std::string& parenthetical,
                const std::string& speech) {
  out.push_back(std::move(cue));
  if (!parenthetical.empty()) out.push_back({ElementKind::Parenthetical, parenthetical});
  out.push_back({ElementKind::Dialogue, speech});
}

}  // namespace

bool fixed_transition(std::string_view text) {
  return text == "FADE OUT." || text == "FADE TO BLACK." || text == "CUT TO BLACK.";
}

bool reads_as_transition(const std::string& text) {
  // One lower-case ASCII letter rules a transition out: "CUT TO:" passes, "Cut to:" stays action.
  if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return false;
  return ends_with(text, "TO:") || fixed_transition(text);
}

std::vector<Element> screenplay_elements(const std::string& text) {
  std::vector<Element> out;
  for (const ScriptLine& line : classify_screenplay(text)) {
    switch (line.kind) {
      case LineKind::Gap:
        break;
      case LineKind::Scene:
        out.push_back({ElementKind::SceneHeading, line.text});
        break;
      case LineKind::Narration:
        // The `true` marks a voice-over, for which the writers add " (V.O.)" to the cue.
        add_speech(out, {ElementKind::Character, kNarrator, true}, "", line.text);
        break;
      case LineKind::Dialogue: {
        const Speaker speaker = split_speaker(line.speaker);
        add_speech(out, {ElementKind::Character, speaker.name}, speaker.parenthetical, line.text);
        break;
      }
      case LineKind::Action:
      case LineKind::Plain:
        if (line.text.empty()) break;
        out.push_back(
            {reads_as_transition(line.text) ? ElementKind::Transition : ElementKind::Action,
             line.text});
        break;
    }
  }
  return out;
}

}  // namespace plotloom::exporter
