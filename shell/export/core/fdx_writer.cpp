/*
 * Builds the whole XML document as one string, front to back: a fixed prolog, the body episode by
 * episode, the element settings, then the title page. Body text is split into typed elements by
 * `screenplay_elements`, and every text paragraph goes through `paragraph`, which escapes it.
 * There is no failure result: a screenplay without episodes still yields a complete document with
 * an empty body.
 */
#include "fdx_writer.h"

#include "screenplay_elements.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

const char* type_of(ElementKind kind) {
  switch (kind) {
    case ElementKind::SceneHeading:
      return "Scene Heading";
    case ElementKind::Action:
      return "Action";
    case ElementKind::Character:
      return "Character";
    case ElementKind::Parenthetical:
      return "Parenthetical";
    case ElementKind::Dialogue:
      return "Dialogue";
    case ElementKind::Transition:
      return "Transition";
  }
  return "Action";
}

// Only `text` is escaped; `attributes` goes in verbatim, so it must be ready-made markup and not
// text from a screenplay.
void paragraph(std::string& out, std::string_view indent, std::string_view attributes,
               std::string_view text) {
  out += indent;
  out += "<Paragraph ";
  out += attributes;
  out += "><Text>";
  out += xml_escaped(text);
  out += "</Text></Paragraph>\n";
}

std::string typed(const char* type) { return std::string("Type=\"") + type + "\""; }

}  // namespace

std::string write_fdx(const Screenplay& screenplay) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
      "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n"
      "  <Content>\n";
  for (const EpisodeScreenplay& episode : screenplay.episodes) {
    paragraph(out, "    ", typed(kFdxEpisodeType), single_line(episode_heading(episode)));
    for (const Element& element : screenplay_elements(episode.text)) {
      // Voice-over is tested first, so the narrator's cue becomes 旁白 (V.O.). Parentheses are added
      // here, so a parenthetical 低声 comes out as (低声).
      const std::string text = element.voice_over ? element.text + " (V.O.)"
                               : element.kind == ElementKind::Parenthetical
                                   ? "(" + element.text + ")"
                                   : element.text;
      paragraph(out, "    ", typed(type_of(element.kind)), text);
    }
  }
  // Each episode starts a page by its heading's element, not by a page break on the paragraph:
  // readers that convert to Fountain repeat a paragraph that carries one.
  out +=
      "  </Content>\n"
      "  <ElementSettings Type=\"New Act\">\n"
      "    <Paragraph Alignment=\"Center\" StartsNewPage=\"Yes\"/>\n"
      "  </ElementSettings>\n"
      "  <TitlePage>\n    <Content>\n";
  const std::string title = single_line(screenplay.title);
  paragraph(out, "      ", "Alignment=\"Center\"", title.empty() ? "无题" : title);
  const std::string logline = single_line(screenplay.logline);
  if (!logline.empty()) {
    // The empty paragraph sets a blank line between title and logline, and is left out together
    // with a missing logline.
    paragraph(out, "      ", "Alignment=\"Center\"", "");
    paragraph(out, "      ", "Alignment=\"Center\"", logline);
  }
  out += "    </Content>\n  </TitlePage>\n</FinalDraft>\n";
  return out;
}

}  // namespace plotloom::exporter
