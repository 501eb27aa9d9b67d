/*
 * Turns a screenplay into one Fountain string, built by appending in reading order. write_fountain
 * writes the title page, then gives each episode a section heading and passes its text through
 * classify_screenplay to write_line, which picks the Fountain element by line kind. Elements
 * written by write_line end with a blank line of their own, so source gaps add nothing. Text is
 * escaped as it is appended, while the tests for forcing look at the unescaped text.
 */
#include "fountain_writer.h"

#include <algorithm>
#include <string_view>

#include "script_lines.h"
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

// Action text that Fountain would read as another element gets the forcing "!".
bool action_needs_forcing(std::string_view text) {
  if (text.empty()) return false;
  // These characters force or open some other Fountain element when they come first, as in ".5
  // 秒后", which would read as a scene heading.
  if (std::string_view("!.@~=#>[").find(text.front()) != std::string_view::npos) return true;
  const std::u32string decoded = decode_utf8(text);
  for (std::u32string_view word :
       {U"int.", U"int ", U"ext.", U"ext ", U"est.", U"est ", U"i/e", U"int/"})
    if (starts_with_ascii_nocase(decoded, word)) return true;
  return text.size() >= 3 && text.substr(text.size() - 3) == "TO:";
}

// A character cue is a line without lower-case letters; "@" forces any other name.
std::string character_cue(std::string_view name) {
  if (name.empty()) return "@";
  // A name of only digits and spaces is forced too: "007" becomes "@007", and "Anna" becomes
  // "@Anna" for its lower-case letters. Bytes of Chinese characters match none of these tests, so
  // 林晚 stays bare.
  const bool plain =
      std::none_of(
          name.begin(), name.end(),
          [](char c) { return (c >= 'a' && c <= 'z') || c == '(' || c == ')' || c == '^'; }) &&
      std::string_view("!.@~=#>[").find(name.front()) == std::string_view::npos &&
      !std::all_of(name.begin(), name.end(),
                   [](char c) { return (c >= '0' && c <= '9') || c == ' '; });
  std::string cue = plain ? "" : "@";
  cue += name;
  return cue;
}

// Cue, direction and speech sit on successive lines, because a blank line between them would end
// the dialogue block in Fountain.
void write_dialogue(std::string& out, std::string_view cue, std::string_view parenthetical,
                    std::string_view speech) {
  out += cue;
  out += '\n';
  if (!parenthetical.empty()) {
    out += '(';
    out += escape(parenthetical);
    out += ")\n";
  }
  out += escape(speech);
  out += "\n\n";
}

void write_line(std::string& out, const ScriptLine& line) {
  switch (line.kind) {
    case LineKind::Gap:
      return;
    case LineKind::Scene:
      // The leading dot forces a scene heading, since headings such as 内景 lack the INT. or EXT.
      // that Fountain recognises.
      out += '.';
      out += escape(line.text);
      out += "\n\n";
      return;
    case LineKind::Narration:
      write_dialogue(out, std::string(kNarrator) + " (V.O.)", "", line.text);
      return;
    case LineKind::Dialogue: {
      const Speaker speaker = split_speaker(line.speaker);
      write_dialogue(out, character_cue(speaker.name), speaker.parenthetical, line.text);
      return;
    }
    case LineKind::Action:
    case LineKind::Plain:
      // An action line can be left empty once its brackets are removed, as "()" is.
      if (line.text.empty()) return;
      if (action_needs_forcing(line.text)) out += '!';
      out += escape(line.text);
      out += "\n\n";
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
  // This blank line ends the title page.
  out += "\n";
  bool first = true;
  for (const EpisodeScreenplay& episode : screenplay.episodes) {
    if (!first) out += "===\n\n";
    first = false;
    out += "# " + single_line(episode_heading(episode)) + "\n\n";
    for (const ScriptLine& line : classify_screenplay(episode.text)) write_line(out, line);
  }
  return out;
}

std::string episode_heading(const EpisodeScreenplay& episode) {
  const std::string title = single_line(episode.title);
  return title.empty() ? "第 " + std::to_string(episode.number) + " 集" : title;
}

}  // namespace plotloom::exporter
