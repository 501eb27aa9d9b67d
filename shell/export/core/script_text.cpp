/*
 * Writes screenplay elements as text lines that classify_line reads back as the same kind. The
 * helpers try candidate spellings, plainest first, and fall back to a labelled form. script_text
 * walks the elements once, remembering the current cue and a pending parenthetical until speech
 * uses them.
 */
#include "script_text.h"

#include "script_lines.h"

namespace plotloom::exporter {
namespace {

// The text must match too, since a line can have the right kind and still lose part of its words.
bool reads_as(const std::string& line, LineKind kind, const std::string& text) {
  const ScriptLine read = classify_line(line);
  return read.kind == kind && read.text == text;
}

bool reads_as_action(const std::string& line, const std::string& text) {
  // Plain is good enough for action, so unmarked prose gets no brackets.
  return reads_as(line, LineKind::Action, text) || reads_as(line, LineKind::Plain, text);
}

std::string scene_line(const std::string& text) {
  for (const std::string& line : {text, "【" + text + "】"})
    if (reads_as(line, LineKind::Scene, text)) return line;
  // The labelled form is the last resort and is not tested.
  return "场景 " + text;
}

std::string action_line(const std::string& text) {
  for (const std::string& line : {text, "（" + text + "）"})
    if (reads_as_action(line, text)) return line;
  return "动作：" + text;
}

}  // namespace

std::string script_text(const std::vector<Element>& elements) {
  std::vector<std::string> lines;
  // Points into elements, which outlives the loop. A heading, action or transition resets it, so
  // later speech is not given to an earlier speaker.
  const Element* cue = nullptr;
  std::string parenthetical;
  for (const Element& element : elements) {
    switch (element.kind) {
      case ElementKind::SceneHeading:
        lines.push_back(scene_line(element.text));
        cue = nullptr;
        break;
      case ElementKind::Action:
      case ElementKind::Transition:
        lines.push_back(action_line(element.text));
        cue = nullptr;
        break;
      case ElementKind::Character:
        cue = &element;
        parenthetical.clear();
        break;
      case ElementKind::Parenthetical:
        parenthetical = element.text;
        break;
      case ElementKind::Dialogue:
        if (!cue) {
          lines.push_back(action_line(element.text));
          break;
        }
        if (cue->voice_over && cue->text == kNarrator) {
          lines.push_back(std::string(kNarrator) + "：" + element.text);
        } else {
          // 林晚 with 冷笑 becomes 林晚（冷笑）：…; for a voice-over, V.O. takes the bracket and the
          // parenthetical is not written.
          std::string speaker = cue->text;
          if (cue->voice_over)
            speaker += "（V.O.）";
          else if (!parenthetical.empty())
            speaker += "（" + parenthetical + "）";
          lines.push_back(speaker + "：" + element.text);
        }
        // The cue stays, so a second speech line repeats the speaker without the direction.
        parenthetical.clear();
        break;
    }
  }
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace plotloom::exporter
