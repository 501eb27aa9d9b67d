/*
 * Recognises the format of a brought-in screenplay and turns its text into a title, a logline and
 * episodes. source_format decides by extension first and by the opening text after that, and
 * read_source hands the content to the reader for that format. The Fountain reader strips
 * comments, takes the title page, gathers lines into blocks, has read_block turn each into
 * elements and lets script_text write them back as lines. The plain reader only cuts the text at
 * headings and keeps the lines as they are. Lines and blocks are views, so the text they were
 * split from must outlive them.
 */
#include "screenplay_source.h"

#include <algorithm>

#include "script_text.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

// Compares exact bytes, so callers that want any case pass lowered text. The size test keeps the
// subtraction from wrapping.
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Changes only the bytes A to Z, so multi-byte UTF-8 characters and the length stay as they were.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The result is never empty: empty text gives one empty line, and "a\n" gives "a" and an empty
// line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized count down to what is left.
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// 第, a number in digits or Chinese numerals, 集, then the end or a space.
bool episode_heading_line(std::string_view line) {
  // Decoded so that one index step is one character; in UTF-8 bytes 第 alone takes three.
  const std::u32string text = decode_utf8(trim(line));
  if (!starts_with(text, U"第")) return false;
  std::size_t i = 1;
  while (i < text.size() && is_space(text[i])) ++i;
  const std::size_t digits = i;
  while (i < text.size() &&
         std::u32string_view(U"0123456789０１２３４５６７８９〇零一二三四五六七八九十百两")
                 .find(text[i]) != std::u32string_view::npos)
    ++i;
  // At least one numeral is needed, so 第集 is not a heading.
  if (i == digits) return false;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i == text.size() || text[i] != U'集') return false;
  // 第1集 重生 passes and 第1集重生 does not, which keeps sentences that merely open this way out of the
  // headings.
  return i + 1 == text.size() || is_space(text[i + 1]);
}

// Fountain's escapes: a backslash before one of its marks stands for the mark itself.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps onto the mark so it is copied without being looked at again: two backslashes and a
    // star become one backslash and a star. A backslash at the very end, or before another
    // character, stays.
    if (text[i] == '\\' && i + 1 < text.size() &&
        std::string_view("\\*_@#!.>~=[]/<$`+").find(text[i + 1]) != std::string_view::npos)
      ++i;
    out.push_back(text[i]);
  }
  return out;
}

bool scene_heading_words(std::string_view line) {
  // Nine bytes cover the longest prefix below, and a character cut in half there cannot match an
  // ASCII word.
  const std::string lower = lower_ascii(line.substr(0, std::min<std::size_t>(line.size(), 9)));
  for (std::string_view word :
       {"int.", "int ", "ext.", "ext ", "est.", "est ", "int/ext", "int./ext", "i/e"})
    if (lower.rfind(word, 0) == 0) return true;
  return false;
}

bool has_lower_case(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Any byte of a non-ASCII character counts as a letter, so 林晚 has one and "123" has none. The cast
// matters where char is signed.
bool has_letter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
}

// Whether an unforced line can be a cue: Fountain's capitals (Chinese has no case, so any line
// without lower-case letters), short as a name is, not ending a sentence.
bool unforced_cue(const std::string& line) {
  // An empty line has no letter and leaves here, so line[0] and name.back() below always have a
  // character to read.
  if (has_lower_case(line) || !has_letter(line)) return false;
  if (std::string_view("!.>#=[~").find(line[0]) != std::string_view::npos) return false;
  // CUT TO: and INT. lines are capitals too, and would otherwise swallow the lines below them as
  // speech.
  if (ends_with(line, "TO:") || scene_heading_words(line)) return false;
  // The limit of 24 counts characters, so a Chinese name may take up to 72 bytes.
  const std::u32string name = decode_utf8(line);
  return name.size() <= 24 &&
         std::u32string_view(U"。！？，、；…：:").find(name.back()) == std::u32string_view::npos;
}

// One block of lines between blank lines, as Fountain reads it.
void read_block(const std::vector<std::string_view>& block, std::vector<Element>& out) {
  // The block must hold at least one line; flush in read_fountain checks that before calling.
  const std::string first = trim(block.front());
  const bool more = block.size() > 1;
  // A cue: forced with @, or (unforced) capitals with speech below.
  const bool cue = more && !first.empty() && (first[0] == '@' || unforced_cue(first));
  if (cue) {
    // The @ is taken off before unescaping, so an escaped mark at the start of the name survives.
    out.push_back(character_cue(unescape(first[0] == '@' ? first.substr(1) : first)));
    for (std::size_t i = 1; i < block.size(); ++i) {
      const std::string line = trim(block[i]);
      if (line.empty()) continue;
      if (line.size() >= 2 && line.front() == '(' && line.back() == ')')
        out.push_back({ElementKind::Parenthetical, unescape(line.substr(1, line.size() - 2))});
      else
        out.push_back({ElementKind::Dialogue, unescape(line)});
    }
    // A cue claims its whole block: every line below it is speech or a parenthetical, even one
    // worded like a scene heading.
    return;
  }
  // Without a cue each line is judged alone, and the order of the tests decides. The forcing marks
  // come before the wording, so "!INT. 客厅" stays action.
  for (std::string_view raw : block) {
    const std::string line = trim(raw);
    if (line.empty()) continue;
    if (line[0] == '!') {
      out.push_back({ElementKind::Action, unescape(line.substr(1))});
    } else if (line[0] == '.' && line.size() > 1 && line[1] != '.') {
      // A second dot was ruled out above, so a line opening with an ellipsis remains action. ".客厅
      // #12#" ends up as the heading 客厅.
      std::string heading = line.substr(1);
      // A scene number (#12#) at the end is not part of the heading.
      if (const auto hash = heading.find(" #"); hash != std::string::npos && heading.back() == '#')
        heading.erase(hash);
      out.push_back({ElementKind::SceneHeading, unescape(trim(heading))});
    } else if (scene_heading_words(line)) {
      out.push_back({ElementKind::SceneHeading, unescape(line)});
    } else if (line[0] == '>' && line.back() == '<') {
      // Centred text, "> 完 <", has to be tested before the bare > of a forced transition, which
      // would match it as well.
      out.push_back({ElementKind::Action, unescape(trim(line.substr(1, line.size() - 2)))});
    } else if (line[0] == '>') {
      out.push_back({ElementKind::Transition, unescape(trim(line.substr(1)))});
    } else if (!has_lower_case(line) && ends_with(line, "TO:")) {
      out.push_back({ElementKind::Transition, unescape(line)});
    } else if (line[0] == '=' || line[0] == '~' || line.rfind("[[", 0) == 0) {
      continue;  // synopses, lyrics and notes are not part of the screenplay's lines
    } else {
      out.push_back({ElementKind::Action, unescape(line)});
    }
  }
}

// Boneyard /* … */ spans are left out before anything is read.
std::string without_boneyard(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find("/*", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("*/", open + 2);
    // An opening without a close is ordinary text, and the rest is kept by the append after the
    // loop.
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    at = close + 2;
  }
  out.append(text.substr(at));
  return out;
}

void add_episode(ScreenplaySource& source, std::string heading, const std::vector<Element>& body) {
  source.episodes.push_back({std::move(heading), script_text(body)});
}

}  // namespace

Element character_cue(std::string_view text) {
  std::string name = trim(text);
  // A closing ^ is Fountain's mark for dual dialogue and not part of the name.
  if (!name.empty() && name.back() == '^') name = trim(name.substr(0, name.size() - 1));
  bool voice_over = false;
  // The last bracket is the one examined. In "旁白 (V.O.)" it opens at byte 7 of 13, so the
  // extension is the 4 bytes from byte 8.
  if (const auto open = name.rfind('('); open != std::string::npos && name.back() == ')') {
    const std::string extension = name.substr(open + 1, name.size() - open - 2);
    voice_over = extension == "V.O." || extension == "VO" || extension == "O.S." ||
                 extension == "O.C." || extension == "画外音";
    // Only the off-screen extensions are cut off; any other bracket stays in the name.
    if (voice_over) name = trim(name.substr(0, open));
  }
  return {ElementKind::Character, name, voice_over};
}

SourceFormat source_format(std::string_view file_name, std::string_view content) {
  const std::string name = lower_ascii(file_name);
  if (ends_with(name, ".fdx")) return SourceFormat::Fdx;
  if (ends_with(name, ".fountain") || ends_with(name, ".spmd")) return SourceFormat::Fountain;
  // trim also drops a byte order mark, which would otherwise hide the opening words from the tests
  // below.
  const std::string start = trim(content.substr(0, 512));
  if (start.rfind("<?xml", 0) == 0 && content.find("<FinalDraft") != std::string_view::npos)
    return SourceFormat::Fdx;
  if (lower_ascii(start.substr(0, 6)) == "title:") return SourceFormat::Fountain;
  return SourceFormat::Plain;
}

ScreenplaySource read_fountain(std::string_view raw) {
  // Kept in a local because lines and block are views into it.
  const std::string text = without_boneyard(raw);
  const std::vector<std::string_view> lines = split_lines(text);
  ScreenplaySource source;
  std::size_t i = 0;
  // The title page: key: value lines (values may go on, indented) up to the first blank line.
  if (!lines.empty() && lines[0].find(':') != std::string_view::npos && lines[0].find(':') < 20 &&
      !lines[0].empty() && lines[0][0] != ' ') {
    // Where indented continuation lines go; null after a key that is not kept, so its
    // continuations are dropped with it.
    std::string* value = nullptr;
    for (; i < lines.size() && !trim(lines[i]).empty(); ++i) {
      const std::string_view line = lines[i];
      const std::size_t colon = line.find(':');
      if (line[0] != ' ' && line[0] != '\t' && colon != std::string_view::npos) {
        const std::string key = lower_ascii(trim(line.substr(0, colon)));
        value = key == "title" ? &source.title : key == "notes" ? &source.logline : nullptr;
        if (value) *value = unescape(trim(line.substr(colon + 1)));
      } else if (value) {
        const std::string more = unescape(trim(line));
        *value += value->empty() ? more : " " + more;
      }
    }
  }
  std::string heading;
  // Lets a section that has a heading but no lines still count as an episode.
  bool started = false;
  std::vector<Element> body;
  std::vector<std::string_view> block;
  const auto flush = [&] {
    if (!block.empty()) read_block(block, body);
    block.clear();
  };
  for (; i < lines.size(); ++i) {
    const std::string line = trim(lines[i]);
    if (line.empty()) {
      flush();
      continue;
    }
    // A page break ends the block here; inside read_block it would pass for a synopsis.
    if (line.rfind("===", 0) == 0 && line.find_first_not_of('=') == std::string::npos) {
      flush();
      continue;
    }
    if (line[0] == '#') {
      flush();
      if (line.size() > 1 && line[1] == '#') continue;  // deeper sections are only outline
      // The flush above has already put the last block into body, so it goes to the episode being
      // closed and not to the next.
      if (started || !body.empty()) add_episode(source, heading, body);
      body.clear();
      heading = unescape(trim(line.substr(1)));
      started = true;
      continue;
    }
    block.push_back(lines[i]);
  }
  // Text need not end with a blank line, so the last block is read here, before body is tested.
  flush();
  if (started || !body.empty()) add_episode(source, heading, body);
  return source;
}

ScreenplaySource read_plain(std::string_view text) {
  ScreenplaySource source;
  std::string heading, script;
  bool started = false;
  const auto finish = [&] {
    // Blank lines around an episode go, those inside it stay.
    const std::string kept = trim(script);
    if (started || !kept.empty()) source.episodes.push_back({heading, kept});
    script.clear();
  };
  for (std::string_view line : split_lines(text)) {
    std::string_view marked = line;
    const bool hashed = !marked.empty() && marked[0] == '#';
    while (!marked.empty() && marked[0] == '#') marked.remove_prefix(1);
    // A line of # marks alone is kept as text, while any number of marks before words starts an
    // episode.
    if ((hashed && !trim(marked).empty()) || episode_heading_line(line)) {
      finish();
      heading = trim(marked);
      started = true;
      continue;
    }
    script.append(line);
    script.push_back('\n');
  }
  finish();
  return source;
}

Result<ScreenplaySource> read_source(std::string_view content, SourceFormat format) {
  switch (format) {
    case SourceFormat::Fountain:
      // This reader and read_plain accept any text, so a refusal can only come from read_fdx.
      return read_fountain(content);
    case SourceFormat::Fdx:
      return read_fdx(content);
    case SourceFormat::Plain:
      break;
  }
  return read_plain(content);
}

}  // namespace plotloom::exporter
