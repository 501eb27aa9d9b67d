// Final Draft files read with GLib's XML parser (GMarkup): enough XML for .fdx (elements,
// attributes, entities, character references, CDATA), no network and no DTDs.
#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "screenplay_source.h"
#include "script_text.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

struct Paragraph {
  std::string type;
  std::string text;
};

// What the parser callbacks share while one file is read. They fill content and title_page, which
// read_fdx turns into episodes once parsing has ended.
struct FdxState {
  std::vector<std::string> path;  // the open elements' names
  std::vector<Paragraph> open;    // paragraphs being read; dual dialogue nests them
  int text_depth = 0;             // inside a Text element of the innermost open paragraph
  std::vector<Paragraph> content;
  std::vector<std::string> title_page;
};

// Looks at every open element, at any depth, not just the parent.
bool inside(const FdxState& state, std::string_view name) {
  return std::find(state.path.begin(), state.path.end(), name) != state.path.end();
}

// Notes, scene properties and headers hold paragraphs that are not screenplay lines.
bool screenplay_paragraph(const FdxState& state) {
  return inside(state, "Content") && !inside(state, "ScriptNote") &&
         !inside(state, "SceneProperties") && !inside(state, "HeaderAndFooter");
}

void start_element(GMarkupParseContext*, const gchar* name, const gchar** attribute_names,
                   const gchar** attribute_values, gpointer data, GError**) {
  auto& state = *static_cast<FdxState*>(data);
  const std::string_view element = name;
  if (element == "Paragraph" && screenplay_paragraph(state)) {
    Paragraph paragraph;
    // GMarkup passes names and values as parallel arrays, the names ending in a null pointer.
    for (int i = 0; attribute_names[i]; ++i)
      if (std::string_view(attribute_names[i]) == "Type") paragraph.type = attribute_values[i];
    state.open.push_back(std::move(paragraph));
  } else if (element == "Text" && !state.open.empty() && screenplay_paragraph(state)) {
    // Counted, not flagged, so that nested Text elements close correctly.
    ++state.text_depth;
  }
  // Pushed last, so the checks above see only the element's ancestors. end_element pops first for
  // the same reason, and both ends of an element thus get the same answer from
  // screenplay_paragraph.
  state.path.emplace_back(name);
}

void end_element(GMarkupParseContext*, const gchar* name, gpointer data, GError**) {
  auto& state = *static_cast<FdxState*>(data);
  state.path.pop_back();
  const std::string_view element = name;
  if (element == "Text" && state.text_depth > 0 && screenplay_paragraph(state)) --state.text_depth;
  if (element != "Paragraph" || state.open.empty() || !screenplay_paragraph(state)) return;
  // Paragraphs close innermost first, so the two speeches of a dual dialogue reach content before
  // the paragraph wrapped around them.
  Paragraph paragraph = std::move(state.open.back());
  state.open.pop_back();
  // Empty title page lines are kept, because groups uses them as separators. In the body, a
  // paragraph is dropped only if it has neither type nor text: an untitled New Act must still
  // start an episode.
  if (inside(state, "TitlePage"))
    state.title_page.push_back(trim(paragraph.text));
  else if (!paragraph.type.empty() || !trim(paragraph.text).empty())
    state.content.push_back(std::move(paragraph));
}

void text(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
  auto& state = *static_cast<FdxState*>(data);
  // Appends, since one paragraph may hold several Text runs. Whitespace between elements falls
  // outside Text and is ignored. GMarkup does not end the text with a null, hence the length.
  if (state.text_depth > 0 && !state.open.empty()) state.open.back().text.append(text, length);
}

// Removes one surrounding pair, ASCII or full-width: (beat) becomes beat. The size check leaves a
// lone bracket alone, and a mismatched pair stays too.
std::string without_brackets(std::string text) {
  text = trim(text);
  for (const auto& [open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}}) {
    const std::string_view o(open), c(close);
    if (text.size() >= o.size() + c.size() && text.compare(0, o.size(), o) == 0 &&
        text.compare(text.size() - c.size(), c.size(), c) == 0)
      return trim(text.substr(o.size(), text.size() - o.size() - c.size()));
  }
  return text;
}

// Nothing means the paragraph is left out. New Act never gets here, as read_fdx handles it first.
std::optional<ElementKind> kind_of(const std::string& type) {
  if (type == "Scene Heading") return ElementKind::SceneHeading;
  if (type == "Character") return ElementKind::Character;
  if (type == "Parenthetical") return ElementKind::Parenthetical;
  if (type == "Dialogue") return ElementKind::Dialogue;
  if (type == "Transition") return ElementKind::Transition;
  if (type == "End of Act") return std::nullopt;
  return ElementKind::Action;  // Action, General, Shot and the rest
}

// The title page's groups of lines, separated by empty paragraphs.
std::vector<std::string> groups(const std::vector<std::string>& lines) {
  // Lines A, B, an empty one, then C give two groups: "A B" and "C". Several empty lines in a row
  // separate no more than one does.
  std::vector<std::string> out;
  bool open = false;
  for (const std::string& line : lines) {
    if (line.empty()) {
      open = false;
      continue;
    }
    if (!open)
      out.emplace_back();
    else
      out.back() += ' ';
    out.back() += line;
    open = true;
  }
  return out;
}

}  // namespace

Result<ScreenplaySource> read_fdx(std::string_view xml) {
  // The callbacks go by position: start, end, text, then passthrough and error, which are not
  // needed.
  static const GMarkupParser parser = {start_element, end_element, text, nullptr, nullptr};
  FdxState state;
  // The XML declaration is not element content; GMarkup reads it as a processing instruction.
  std::unique_ptr<GMarkupParseContext, void (*)(GMarkupParseContext*)> context(
      g_markup_parse_context_new(&parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &state, nullptr),
      g_markup_parse_context_free);
  GError* error = nullptr;
  // The second call catches a file that stops with elements still open. It runs only if the first
  // succeeded, so error is set at most once.
  if (!g_markup_parse_context_parse(context.get(), xml.data(), static_cast<gssize>(xml.size()),
                                    &error) ||
      !g_markup_parse_context_end_parse(context.get(), &error)) {
    std::string reason = error ? error->message : "不是完整的 XML";
    g_clear_error(&error);
    return Error{"这不是可读的 Final Draft 文件：" + reason};
  }
  ScreenplaySource source;
  const std::vector<std::string> title_page = groups(state.title_page);
  // By position alone, the first group is the title and the second the logline; further groups are
  // ignored.
  if (!title_page.empty()) source.title = title_page[0];
  if (title_page.size() > 1) source.logline = title_page[1];

  std::string heading;
  bool started = false;
  std::vector<Element> body;
  // Closes the episode being gathered. Lines before the first New Act become an episode with an
  // empty heading, but only if there are any; once an act has started, it yields an episode even
  // without lines. A file without acts is thus one episode.
  const auto finish = [&] {
    if (started || !body.empty()) source.episodes.push_back({heading, script_text(body)});
    body.clear();
  };
  for (const Paragraph& paragraph : state.content) {
    // The type is tested on the paragraph and the text on this cleaned line, so an empty New Act
    // counts while an empty Dialogue is skipped below.
    const std::string line = single_line(trim(paragraph.text));
    if (paragraph.type == "New Act") {
      finish();
      heading = line;
      started = true;
      continue;
    }
    const auto kind = kind_of(paragraph.type);
    if (!kind || line.empty()) continue;
    if (*kind == ElementKind::Character)
      body.push_back(character_cue(line));
    else
      body.push_back({*kind, *kind == ElementKind::Parenthetical ? without_brackets(line) : line});
  }
  // No New Act follows the last episode, so it has to be closed here.
  finish();
  return source;
}

}  // namespace plotloom::exporter
