#include "fountain_writer.h"

#include <algorithm>
#include <string_view>

#include "screenplay_elements.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

// Emphasis markers and the escape character itself would otherwise style or vanish.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '*' || c == '_') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Action that Fountain would read as another element gets the forcing "!": text starting with
// another element's mark or a scene heading's word, and any text without lower-case letters
// (all Chinese text), which Fountain takes for a character cue or a shot.
bool action_needs_forcing(std::string_view text) {
  if (text.empty()) return false;
  if (std::string_view("!.@~=#>[").find(text.front()) != std::string_view::npos) return true;
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return true;
  const std::u32string decoded = decode_utf8(text);
  for (std::u32string_view word :
       {U"int.", U"int ", U"ext.", U"ext ", U"est.", U"est ", U"i/e", U"int/"})
    if (starts_with_ascii_nocase(decoded, word)) return true;
  return false;
}

bool transition_reads_alone(std::string_view text) {
  return (text.size() > 4 && text.substr(text.size() - 4) == " TO:") || fixed_transition(text);
}

// One line: `mark`, the text and a line feed.
void put(std::string& out, std::string_view mark, std::string_view text) {
  out += mark;
  out += text;
  out += '\n';
}

void write_element(std::string& out, const Element& element) {
  switch (element.kind) {
    case ElementKind::SceneHeading:
      put(out, "\n.", escape(element.text));
      return;
    case ElementKind::Action:
      put(out, action_needs_forcing(element.text) ? "\n!" : "\n", escape(element.text));
      return;
    // Readers take a line ending in " TO:" for a transition by itself, and some keep a forcing
    // ">" in its text then; any other transition is forced.
    case ElementKind::Transition:
      put(out, transition_reads_alone(element.text) ? "\n" : "\n> ", escape(element.text));
      return;
    // A cue is always forced with "@": a Chinese name has no capitals to be recognised by.
    case ElementKind::Character:
      put(out, "\n@", element.voice_over ? element.text + " (V.O.)" : element.text);
      return;
    case ElementKind::Parenthetical:
      out += '(';
      put(out, escape(element.text), ")");
      return;
    case ElementKind::Dialogue:
      put(out, "", escape(element.text));
      return;
  }
}

}  // namespace

std::string write_fountain(const Screenplay& screenplay) {
  std::string out;
  const std::string title = single_line(screenplay.title);
  out += "Title: " + (title.empty() ? std::string("无题") : escape(title)) + "\n";
  const std::string logline = single_line(screenplay.logline);
  if (!logline.empty()) out += "Notes: " + escape(logline) + "\n";
  out += "\n";
  bool first = true;
  for (const EpisodeScreenplay& episode : screenplay.episodes) {
    if (!first) out += "===\n\n";
    first = false;
    out += "# " + single_line(episode_heading(episode)) + "\n";
    for (const Element& element : screenplay_elements(episode.text)) write_element(out, element);
    out += '\n';
  }
  return out;
}

std::string episode_heading(const EpisodeScreenplay& episode) {
  const std::string title = single_line(episode.title);
  return title.empty() ? "第 " + std::to_string(episode.number) + " 集" : title;
}

}  // namespace plotloom::exporter
