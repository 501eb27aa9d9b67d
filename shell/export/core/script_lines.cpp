/*
 * Decides what kind of line each screenplay line is and strips the marks that said so.
 * classify_screenplay cuts the text at line feeds, and classify_line decodes and trims each piece,
 * then tries scene, narration, action and dialogue in that order; the first match wins and the
 * rest is plain. The helpers work on views into the decoded string, which lives only as long as
 * the calling function, so results are encoded into new strings before they are returned.
 * split_speaker is a separate, later step on a dialogue's speaker.
 */
#include "script_lines.h"

#include <algorithm>
#include <array>

#include "text.h"

namespace plotloom::exporter {
namespace {

using Text = std::u32string_view;

bool is_colon(char32_t c) { return c == U'：' || c == U':'; }
bool is_open_bracket(char32_t c) { return c == U'(' || c == U'（'; }
bool is_close_bracket(char32_t c) { return c == U')' || c == U'）'; }
bool contains(Text text, char32_t c) { return text.find(c) != Text::npos; }

bool no_line_terminator(Text text) {
  return std::none_of(text.begin(), text.end(), is_line_terminator);
}

Text skip_spaces(Text text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}

// 第, one to three UTF-16 units of any character but a line end, then 场.
bool numbered_scene(Text line) {
  if (!starts_with(line, U"第")) return false;
  int units = 0;
  // 第12场 matches at i = 2, with two units counted and 场 next. 第场 fails because nothing stands
  // between the two, and a character of two units that takes the count to four fails as well.
  for (std::size_t i = 1; i < line.size() && units < 3; ++i) {
    if (is_line_terminator(line[i])) return false;
    units += utf16_units(line[i]);
    if (units <= 3 && i + 1 < line.size() && line[i + 1] == U'场') return true;
  }
  return false;
}

bool scene_heading(Text line) {
  static constexpr std::array<Text, 4> kWords = {U"场景", U"场次", U"内景", U"外景"};
  for (Text word : kWords)
    if (starts_with(line, word)) return true;
  if (starts_with_ascii_nocase(line, U"int") || starts_with_ascii_nocase(line, U"ext")) return true;
  if (numbered_scene(line)) return true;
  // A line in 【】 counts only if it mentions 场 or 景; otherwise the later tests still get it.
  return line.size() >= 2 && line.front() == U'【' && line.back() == U'】' &&
         no_line_terminator(line) && (contains(line, U'场') || contains(line, U'景'));
}

// 旁白, 画外音, 字幕 or V.O / VO, optional whitespace, a colon.
bool narration(Text line) {
  Text rest;
  if (starts_with(line, U"旁白") || starts_with(line, U"字幕")) {
    rest = line.substr(2);
  } else if (starts_with(line, U"画外音")) {
    rest = line.substr(3);
  } else if (starts_with_ascii_nocase(line, U"v.o")) {
    rest = line.substr(3);
  } else if (starts_with_ascii_nocase(line, U"vo")) {
    rest = line.substr(2);
  } else {
    return false;
  }
  rest = skip_spaces(rest);
  return !rest.empty() && is_colon(rest.front());
}

// A label (动作, 镜头, 画面), optional whitespace and a colon: true, and `line` becomes the
// text after the colon; false, with `line` untouched, when it has no such label.
bool strip_action_label(Text& line) {
  static constexpr std::array<Text, 3> kLabels = {U"动作", U"镜头", U"画面"};
  for (Text label : kLabels) {
    if (!starts_with(line, label)) continue;
    Text rest = skip_spaces(line.substr(label.size()));
    // No two labels share a beginning, so once one has matched without a colon the others need no
    // try.
    if (rest.empty() || !is_colon(rest.front())) return false;
    line = skip_spaces(rest.substr(1));
    return true;
  }
  return false;
}

bool bracketed(Text line) {
  return line.size() >= 2 && is_open_bracket(line.front()) && is_close_bracket(line.back()) &&
         no_line_terminator(line);
}

// The text after the first colon and the whitespace that follows it.
Text after_first_colon(Text line) {
  // For narration the first colon is the label's own, as narration() has checked, so 旁白：时间：夜 gives
  // 时间：夜.
  const auto colon = std::find_if(line.begin(), line.end(), is_colon);
  return colon == line.end() ? line : skip_spaces(line.substr(colon - line.begin() + 1));
}

// Speaker: one to eight UTF-16 units without ：:，。！？, whitespace allowed before the colon;
// the speech after the colon holds at least one character and no line end.
bool dialogue(Text line, Text& speaker, Text& speech) {
  // The first of these marks decides: a comma or full stop ahead of the colon makes the line
  // prose, not speech.
  const auto stop = line.find_first_of(U"：:，。！？");
  if (stop == Text::npos || !is_colon(line[stop])) return false;
  const Text before = line.substr(0, stop);
  std::size_t taken = 0;
  for (int units = 0; taken < before.size(); ++taken) {
    units += utf16_units(before[taken]);
    if (units > 8) break;
  }
  if (taken == 0) return false;
  // Beyond the eight units only whitespace may precede the colon. Spaces within the eight stay in
  // the speaker, and split_speaker trims them later.
  if (!std::all_of(before.begin() + taken, before.end(), is_space)) return false;
  speech = skip_spaces(line.substr(stop + 1));
  // Line feeds are gone by now, but a carriage return or U+2028 can still stand inside a line.
  if (speech.empty() || !no_line_terminator(speech)) return false;
  speaker = before.substr(0, taken);
  return true;
}

}  // namespace

ScriptLine classify_line(std::string_view raw) {
  const std::u32string decoded = decode_utf8(raw);
  Text line = trim(decoded);
  if (line.empty()) return {LineKind::Gap, "", ""};
  // This must come before the dialogue test, or 场景：客厅 would become a speaker called 场景.
  if (scene_heading(line)) {
    if (!line.empty() && line.front() == U'【') line.remove_prefix(1);
    if (!line.empty() && line.back() == U'】') line.remove_suffix(1);
    return {LineKind::Scene, encode_utf8(line), ""};
  }
  if (narration(line)) return {LineKind::Narration, encode_utf8(after_first_colon(line)), ""};
  // A scratch copy, so that testing for a label leaves `line` whole. The real strip follows once
  // the brackets are off: （动作：他转身） becomes 动作：他转身, then 他转身.
  Text labelled = line;
  if (bracketed(line) || strip_action_label(labelled)) {
    Text text = line;
    if (is_open_bracket(text.front())) text.remove_prefix(1);
    if (!text.empty() && is_close_bracket(text.back())) text.remove_suffix(1);
    strip_action_label(text);
    return {LineKind::Action, encode_utf8(text), ""};
  }
  Text speaker, speech;
  if (dialogue(line, speaker, speech))
    return {LineKind::Dialogue, encode_utf8(speech), encode_utf8(speaker)};
  return {LineKind::Plain, encode_utf8(line), ""};
}

std::vector<ScriptLine> classify_screenplay(std::string_view screenplay) {
  std::vector<ScriptLine> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = screenplay.find('\n', start);
    // On the last line `end` is npos, and substr cuts the oversized length to what remains. Empty
    // text therefore gives one Gap, and a final line feed adds one.
    lines.push_back(classify_line(screenplay.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

Speaker split_speaker(std::string_view speaker) {
  const std::u32string decoded = decode_utf8(speaker);
  const Text whole = trim(decoded);
  if (!whole.empty() && is_close_bracket(whole.back())) {
    const auto open = whole.find_last_of(U"(（");
    if (open != Text::npos && open > 0) {
      const Text name = trim(whole.substr(0, open));
      // The 2 takes off both brackets: 林晚（冷笑） has six characters with `open` at 2, so the
      // direction is the two from index 3. A speaker with an empty name or direction stays whole.
      const Text direction = trim(whole.substr(open + 1, whole.size() - open - 2));
      if (!name.empty() && !direction.empty()) return {encode_utf8(name), encode_utf8(direction)};
    }
  }
  return {encode_utf8(whole), ""};
}

}  // namespace plotloom::exporter
