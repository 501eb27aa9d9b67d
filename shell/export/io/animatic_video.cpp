/*
 * Draws the timeline's segments one after another and feeds them to the video encoder. `base`
 * holds the title card or shot being shown and is redrawn only when the segment's shot changes,
 * while a caption is painted on `shown`, a copy, so that `base` keeps no text. For one shot split
 * into segments without a caption, with caption 0 and with caption 1, `base` is drawn once and
 * copied twice. The first failure from the encoder ends the run and is handed back unchanged.
 */
#include "animatic_video.h"

#include <cmath>

#include "frame_box.h"
#include "images.h"
#include "shot_picture.h"
#include "storyboard_sheet.h"
#include "text.h"
#include "text_layout.h"
#include "video_encoder.h"

namespace plotloom::exporter {
namespace {

void draw_title_card(Picture& picture, const Storyboard& storyboard, long shots_ms) {
  picture.fill(0.09, 0.09, 0.09);
  double y = picture.height() * 0.36;
  // What each call returns is added to y, so the lines below move with the ones above instead of
  // sitting at fixed heights.
  y += picture.centred(markup_escaped(storyboard.drama_title), 52, true, y, 0.96, 2);
  y += 18 * picture.unit();
  y += picture.centred(markup_escaped(storyboard.episode_heading), 34, false, y, 0.8, 2);
  y += 28 * picture.unit();
  picture.centred(markup_escaped(std::to_string(storyboard.shots.size()) + " 个镜头 · 共 " +
                                 seconds_text(shots_ms / 1000.0)),
                  22, false, y, 0.55);
}

// The caption: white text on a dark rounded box near the bottom, the speaker tinted and
// narration in italics, at most three lines.
void draw_caption(Picture& picture, const Caption& caption) {
  const double u = picture.unit();
  cairo_t* cr = picture.cr();
  std::string markup;
  if (!caption.speaker.empty())
    markup = "<span foreground=\"#ffd479\">" + markup_escaped(caption.speaker) + "：</span>";
  // The text is parsed as Pango markup, so speaker and line are escaped first; a bare & or < in
  // them would make the parse fail.
  markup += caption.narration ? "<i>" + markup_escaped(caption.text) + "</i>"
                              : markup_escaped(caption.text);
  LayoutPtr layout =
      text_layout(cr, "", {kSansFont, 34 * u, false, PANGO_ALIGN_CENTER, 3}, picture.width() * 0.8);
  pango_layout_set_markup(layout.get(), markup.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
  const double pad_x = 18 * u, pad_y = 10 * u, radius = 8 * u;
  const double box_width = logical.width + 2 * pad_x;
  const double box_height = logical.height + 2 * pad_y;
  const double x = (picture.width() - box_width) / 2;
  // The box is placed from its bottom edge, 40 units above the picture's, so a second or third
  // line makes it grow upwards.
  const double y = picture.height() - 40 * u - box_height;
  // Starting a new sub-path keeps cairo from drawing a line from an earlier point to the first
  // arc. The four corner arcs run clockwise from the top right, and cairo joins them with the
  // straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + box_width - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + box_width - radius, y + box_height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + box_height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The layout is as wide as its wrap width; its lines are centred within it.
  show_layout(cr, layout.get(), (picture.width() - picture.width() * 0.8) / 2,
              y + pad_y - logical.y);
}

}  // namespace

PictureSize picture_size(VideoSize size, Aspect aspect) {
  // Any size other than Hd1080 gives 720.
  return picture_of(aspect, size == VideoSize::Hd1080 ? 1080 : 720);
}

Outcome<std::string> animatic_video(const Storyboard& storyboard, const Timeline& timeline,
                                    VideoSize size, Aspect aspect, bool burn_captions,
                                    const FrameSource& frames, const Progress& progress) {
  const PictureSize pixels = picture_size(size, aspect);
  auto opened = VideoEncoder::open(pixels.width, pixels.height);
  if (!opened.ok()) return opened.failure();
  // This refers to what `opened` holds, so `opened` has to live until finish() has returned.
  VideoEncoder& encoder = *opened.value();
  Picture base(pixels), shown(pixels);
  if (!base.ok() || !shown.ok())
    return Failure{ExitStatus::Failed, "cannot make the video: out of memory"};
  const std::size_t shots = storyboard.shots.size();
  // -2 is neither a shot's index nor the title card's -1, so the first segment counts as new and
  // gets drawn.
  int drawn = -2;  // the shot `base` holds; -1 the title card
  for (const Segment& segment : timeline.segments) {
    const bool new_shot = segment.shot != drawn;
    if (new_shot) {
      drawn = segment.shot;
      if (drawn < 0) {
        // The card states the running time of the shots alone, so its own length is taken off the
        // total.
        draw_title_card(base, storyboard, timeline.total_ms - kTitleCardMs);
      } else {
        const Shot& shot = storyboard.shots[static_cast<std::size_t>(drawn)];
        progress("animatic: shot " + std::to_string(shot.number) + " (" +
                 std::to_string(drawn + 1) + "/" + std::to_string(shots) + ")");
        // The frame is requested here, once for a run of segments of the same shot, so a change of
        // caption does not ask for it again.
        draw_shot(base, shot, frames(shot, pixels.width, pixels.height));
      }
    }
    cairo_surface_t* picture = base.surface();
    if (burn_captions && segment.caption >= 0) {
      // Copying afresh for each captioned segment wipes the previous caption, which would
      // otherwise show beneath the new one.
      shown.copy_from(base);
      draw_caption(shown, timeline.captions[static_cast<std::size_t>(segment.caption)]);
      picture = shown.surface();
    }
    // `new_shot` is true for the first segment of a shot and false for those that merely change
    // its caption.
    auto added = encoder.add(picture, segment.start_ms, segment.end_ms, new_shot);
    if (!added.ok()) return added.failure();
  }
  return encoder.finish();
}

}  // namespace plotloom::exporter
