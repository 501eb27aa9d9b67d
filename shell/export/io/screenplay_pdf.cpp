/*
 * Sets a screenplay as a PDF by laying everything out first and drawing it afterwards. Builder
 * turns episode headings and script lines into items, each with a block that tells flow_pages how
 * many lines it has and how it may break. flow_pages answers with pieces that name a block, a page
 * and a row, and the last loop draws them. A piece finds its item by index, so items and blocks
 * must stay in the same order.
 */
#include "screenplay_pdf.h"

#include <vector>

#include "geometry.h"
#include "page_flow.h"
#include "pdf_canvas.h"
#include "pdf_text.h"
#include "script_lines.h"

namespace plotloom::exporter {
namespace {

constexpr double kInch = kPointsPerInch;
// The usual screenplay page: 1.5" left (binding), 1" elsewhere; speaker at 3.7", direction at
// 3.1", speech at 2.5" from the paper's left edge.
constexpr double kLeft = 1.5 * kInch;
constexpr double kRight = 1.0 * kInch;
constexpr double kTop = 1.0 * kInch;
constexpr double kBottom = 1.0 * kInch;
constexpr double kBodyWidth = kA4Width - kLeft - kRight;
constexpr double kSpeakerX = 3.7 * kInch;
constexpr double kDirectionX = 3.1 * kInch;
constexpr double kDirectionWidth = 2.0 * kInch;
constexpr double kSpeechX = 2.5 * kInch;
// Speech ends 6 inches from the paper's left edge, short of the body text, which runs on to the
// right margin.
constexpr double kSpeechWidth = 3.5 * kInch;
// Chinese needs more leading than the typewriter's 12 points.
constexpr double kPitch = 18;
// A4 is about 842 points high, so (842 - 144) / 18 gives 38.8 and the cast leaves 38 whole rows.
constexpr int kRowsPerPage = static_cast<int>((kA4Height - kTop - kBottom) / kPitch);

constexpr const char* kFont = "Noto Serif CJK SC, Noto Sans CJK SC, DejaVu Serif, serif";
const TextStyle kBody{kFont, 12};
const TextStyle kBold{kFont, 12, true};
const TextStyle kEpisode{kFont, 14, true, PANGO_ALIGN_CENTER};

// One laid-out paragraph, its left edge and its rules for the page flow. It may cover several rows
// and be drawn in more than one piece.
struct Item {
  LayoutPtr layout;
  double x;
  FlowBlock block;
  std::string speaker;  // a speech's speaker, named again where it goes on over a page
};

class Builder {
 public:
  explicit Builder(PdfCanvas& canvas) : canvas_(canvas) {}

  void add(std::string_view text, const TextStyle& style, double x, double width, FlowBlock block,
           std::string speaker = "") {
    LayoutPtr layout = canvas_.layout(text, style, width);
    // The number of lines is known only after wrapping, so the count in the caller's block is
    // replaced here.
    block.lines = pango_layout_get_line_count(layout.get());
    items_.push_back({std::move(layout), x, block, std::move(speaker)});
  }

  // Adds two or three items that must stay in this order. The name is stored with the speech
  // itself, since that is the item whose continuation repeats it.
  void add_speech(std::string_view speaker, std::string_view direction, std::string_view speech) {
    add(speaker, kBody, kSpeakerX, kA4Width - kRight - kSpeakerX, {1, 1, true, false});
    if (!direction.empty())
      add("（" + std::string(direction) + "）", kBody, kDirectionX, kDirectionWidth,
          {1, 0, true, false});
    add(speech, kBody, kSpeechX, kSpeechWidth, {1, 0, false, false, true}, std::string(speaker));
  }

  void add_line(const ScriptLine& line) {
    switch (line.kind) {
      case LineKind::Gap:
        return;
      case LineKind::Scene:
        add(line.text, kBold, kLeft, kBodyWidth, {1, 1, true, false});
        return;
      case LineKind::Narration:
        add_speech(kNarrator, "", line.text);
        return;
      case LineKind::Dialogue: {
        const Speaker speaker = split_speaker(line.speaker);
        add_speech(speaker.name, speaker.parenthetical, line.text);
        return;
      }
      case LineKind::Action:
      case LineKind::Plain:
        // An empty layout still counts as one line in pango and would take up a row.
        if (!line.text.empty()) add(line.text, kBody, kLeft, kBodyWidth, {1, 1, false, false});
        return;
    }
  }

  std::vector<Item>& items() { return items_; }

 private:
  PdfCanvas& canvas_;
  std::vector<Item> items_;
};

void draw_title_page(PdfCanvas& canvas, const Screenplay& screenplay) {
  const double width = kA4Width - kLeft - kRight;
  LayoutPtr title = canvas.layout(screenplay.title, {kFont, 24, true, PANGO_ALIGN_CENTER}, width);
  canvas.draw(title.get(), kLeft, kA4Height / 3);
  int title_height = 0;
  // Measured after wrapping, so a title of two lines pushes the logline down.
  pango_layout_get_pixel_size(title.get(), nullptr, &title_height);
  if (!screenplay.logline.empty()) {
    LayoutPtr logline =
        canvas.layout(screenplay.logline, {kFont, 12, false, PANGO_ALIGN_CENTER}, width - kInch);
    // The logline is an inch narrower than the title and starts half an inch further in, so both
    // share one centre.
    canvas.draw(logline.get(), kLeft + kInch / 2, kA4Height / 3 + title_height + 2 * kPitch, 0.25);
  }
  canvas.end_page();
}

void draw_page_number(PdfCanvas& canvas, int page) {
  LayoutPtr number =
      canvas.layout(std::to_string(page) + ".", {kFont, 12, false, PANGO_ALIGN_RIGHT}, kInch);
  // A box one inch wide that ends at the right margin, with the number aligned right, half an inch
  // from the top and so above the text.
  canvas.draw(number.get(), kA4Width - kRight - kInch, kInch / 2);
}

// The notes around a speech split over pages, in the speaker's column.
void draw_note(PdfCanvas& canvas, const std::string& text, int row) {
  LayoutPtr note = canvas.layout(text, kBody, kA4Width - kRight - kSpeakerX);
  int height = 0;
  pango_layout_get_pixel_size(note.get(), nullptr, &height);
  // The row may lie just outside the piece. Row -1 works as well and starts at 72 - 18 = 54
  // points, inside the top margin.
  canvas.draw(note.get(), kSpeakerX, kTop + row * kPitch + (kPitch - height) / 2);
}

// Every line of a stretch sits on its row's baseline, so all columns share one grid.
void draw_piece(PdfCanvas& canvas, const Item& item, const FlowPiece& piece) {
  // show_pdf_line paints in the colour already set, which the canvas's own draw calls change.
  cairo_set_source_rgb(canvas.cr(), 0, 0, 0);
  PangoLayoutIter* iter = pango_layout_get_iter(item.layout.get());
  // The iterator can only step forward, so the lines drawn in earlier pieces are passed over one
  // by one.
  for (int i = 0; i < piece.first_line; ++i) pango_layout_iter_next_line(iter);
  for (int i = 0; i < piece.lines; ++i, pango_layout_iter_next_line(iter)) {
    // In layout coordinates, so a centred line keeps its offset.
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const double ascent = double(pango_layout_iter_get_baseline(iter) - logical.y) / PANGO_SCALE;
    const double height = double(logical.height) / PANGO_SCALE;
    const double row_top = kTop + (piece.row + i) * kPitch;
    // Centres the line in its row: one 14 points high with an ascent of 11 starts 2 points below
    // the row's top and has its baseline at 13.
    show_pdf_line(canvas.cr(), pango_layout_iter_get_line_readonly(iter),
                  item.x + double(logical.x) / PANGO_SCALE,
                  row_top + (kPitch - height) / 2 + ascent);
  }
  pango_layout_iter_free(iter);
}

}  // namespace

Outcome<std::string> screenplay_pdf(const Screenplay& screenplay) {
  PdfCanvas canvas(screenplay.title);
  draw_title_page(canvas, screenplay);

  Builder builder(canvas);
  for (const EpisodeScreenplay& episode : screenplay.episodes) {
    builder.add(episode_heading(episode), kEpisode, kLeft, kBodyWidth, {1, 0, true, true});
    for (const ScriptLine& line : classify_screenplay(episode.text)) builder.add_line(line);
  }
  std::vector<Item>& items = builder.items();
  std::vector<FlowBlock> blocks;
  for (const Item& item : items) blocks.push_back(item.block);

  // -1 means no script page is open yet. The title page is already closed, so the first piece
  // starts page 0, which is numbered 1.
  int page = -1;
  for (const FlowPiece& piece : flow_pages(blocks, kRowsPerPage)) {
    if (piece.page != page) {
      if (page >= 0) canvas.end_page();
      page = piece.page;
      draw_page_number(canvas, page + 1);
    }
    const Item& item = items[piece.block];
    draw_piece(canvas, item, piece);
    // The notes go in the rows directly before and after the piece, so a piece in the middle of a
    // long speech can have both.
    if (piece.continued) draw_note(canvas, item.speaker + "（续）", piece.row - 1);
    if (piece.goes_on) draw_note(canvas, "（接下页）", piece.row + piece.lines);
  }
  // Closes the last script page; a screenplay that gave no pieces ends with its title page.
  if (page >= 0) canvas.end_page();
  return canvas.finish();
}

}  // namespace plotloom::exporter
