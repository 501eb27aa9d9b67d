/*
 * Lays a storyboard out on PDF pages and returns the finished bytes or a failure. The durations
 * are summed and the pages counted before anything is drawn, because the header and footer of each
 * page print those totals. The shots are then taken in order: each gets its picture or a
 * placeholder, its notes and a light rule below, at the places shot_slot gives. The helpers share
 * the canvas and keep no state between calls.
 */
#include "storyboard_pdf.h"

#include "frame_box.h"
#include "pdf_canvas.h"
#include "storyboard_sheet.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

constexpr const char* kFont = kSansFont;

void rule(cairo_t* cr, double x1, double y, double x2, double gray) {
  cairo_set_source_rgb(cr, gray, gray, gray);
  cairo_set_line_width(cr, 0.5);
  cairo_move_to(cr, x1, y);
  cairo_line_to(cr, x2, y);
  cairo_stroke(cr);
}

// The title takes 70% of the width and a single line, so a long one ends in an ellipsis instead of
// running into the summary, which is right-aligned in the other 30%.
void draw_header(PdfCanvas& canvas, const Storyboard& storyboard, double total_seconds) {
  const Rect box = sheet_frame().header;
  LayoutPtr title = canvas.layout(storyboard.drama_title + " · " + storyboard.episode_heading,
                                  {kFont, 13, true, PANGO_ALIGN_LEFT, 1}, box.width * 0.7);
  canvas.draw(title.get(), box.x, box.y);
  LayoutPtr summary = canvas.layout(
      std::to_string(storyboard.shots.size()) + " 个镜头 · 共 " + seconds_text(total_seconds),
      {kFont, 9, false, PANGO_ALIGN_RIGHT}, box.width * 0.3);
  canvas.draw(summary.get(), box.x + box.width * 0.7, box.y + 4, 0.4);
  rule(canvas.cr(), box.x, box.bottom() + 2, box.right(), 0.2);
}

void draw_footer(PdfCanvas& canvas, int page, int pages) {
  const Rect box = sheet_frame().footer;
  LayoutPtr number =
      canvas.layout("第 " + std::to_string(page) + " 页 / 共 " + std::to_string(pages) + " 页",
                    {kFont, 9, false, PANGO_ALIGN_CENTER}, box.width);
  canvas.draw(number.get(), box.x, box.y, 0.4);
}

// The picture is drawn only when the state is Shown and an image is really there; any other
// combination gets the box with a text.
void draw_frame(PdfCanvas& canvas, const Rect& box, const ShotFrame& frame) {
  if (frame.state == FrameState::Shown && frame.image) {
    draw_picture(canvas.cr(), box, frame.image.get());
    return;
  }
  draw_placeholder_box(canvas.cr(), box);
  LayoutPtr reason = canvas.layout(missing_frame_text(frame.state),
                                   {kFont, 9, false, PANGO_ALIGN_CENTER}, box.width);
  int height = 0;
  pango_layout_get_pixel_size(reason.get(), nullptr, &height);
  // Centred by the measured height: a text 12 high in a box 100 high starts 44 below the top.
  canvas.draw(reason.get(), box.x, box.y + (box.height - height) / 2, 0.5);
}

void draw_notes(PdfCanvas& canvas, const Rect& box, const Shot& shot) {
  // The layout starts empty because the text is set as markup afterwards. The span overrides the
  // bold 12 of the style for the duration alone.
  LayoutPtr head = canvas.layout("", {kFont, 12, true}, box.width);
  pango_layout_set_markup(head.get(),
                          ("镜头 " + std::to_string(shot.number) +
                           "  <span weight=\"normal\" size=\"9pt\" "
                           "foreground=\"#606060\">" +
                           markup_escaped(seconds_text(shot.duration_sec)) + "</span>")
                              .c_str(),
                          -1);
  canvas.draw(head.get(), box.x, box.y);
  int used = 0;
  pango_layout_get_pixel_size(head.get(), nullptr, &used);
  double y = box.y + used + 4;
  const struct {
    const char* label;
    const std::string& value;
    int lines;
  } fields[] = {{"机位", shot.camera, 1}, {"场景", shot.scene, 1}, {"台词", shot.dialogue, 3}};
  for (const auto& item : fields) {
    LayoutPtr text = canvas.layout("", {kFont, 9, false, PANGO_ALIGN_LEFT, item.lines}, box.width);
    pango_layout_set_markup(text.get(), field_markup(item.label, single_line(item.value)).c_str(),
                            -1);
    canvas.draw(text.get(), box.x, y);
    int height = 0;
    pango_layout_get_pixel_size(text.get(), nullptr, &height);
    // Moves down by the height actually used, so a field that wraps pushes the next one down and a
    // short one leaves no hole.
    y += height + 3;
  }
}

}  // namespace

// `frames` must hold an entry for each shot, in the same order: it is indexed by the shot's
// position without a check.
Outcome<std::string> storyboard_pdf(const Storyboard& storyboard,
                                    const std::vector<ShotFrame>& frames) {
  PdfCanvas canvas(storyboard.drama_title + " · " + storyboard.episode_heading + " · 分镜");
  double total = 0;
  for (const Shot& shot : storyboard.shots) total += shot.duration_sec;
  const int shots = static_cast<int>(storyboard.shots.size());
  const int pages = sheet_pages(shots);
  for (int i = 0; i < shots; ++i) {
    const ShotSlot slot = shot_slot(i);
    // The first shot of a page closes the page before it, then draws the new header and footer.
    // Shot 0 has no page to close.
    if (i % kShotsPerPage == 0) {
      if (i > 0) canvas.end_page();
      draw_header(canvas, storyboard, total);
      draw_footer(canvas, slot.page + 1, pages);
    }
    draw_frame(canvas, slot.frame, frames[static_cast<std::size_t>(i)]);
    draw_notes(canvas, slot.notes, storyboard.shots[static_cast<std::size_t>(i)]);
    rule(canvas.cr(), slot.row.x, slot.row.bottom(), slot.row.right(), 0.85);
  }
  // The loop closes a page only when another begins, so the last one is closed here. With no shots
  // nothing was drawn and no page is ended.
  if (shots > 0) canvas.end_page();
  return canvas.finish();
}

}  // namespace plotloom::exporter
