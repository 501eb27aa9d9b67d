/*
 * Draws one shot into a Picture and turns a finished surface into PNG bytes. draw_shot either fits
 * the shot's image to the whole picture or falls back to a card of text lines. Each line of the
 * card is set by Picture::centred, whose returned height tells the card where the next line goes.
 */
#include "shot_picture.h"

#include "animatic_timeline.h"
#include "frame_box.h"
#include "storyboard_sheet.h"
#include "text.h"
#include "text_layout.h"

namespace plotloom::exporter {

double Picture::centred(const std::string& markup, double size, bool bold, double y, double gray,
                        int max_lines) {
  // The layout starts empty, since the words arrive as markup below. It leaves 8% of the width on
  // either side: a picture 1280 wide wraps at 1075.2, starting from x = 102.4.
  LayoutPtr layout = text_layout(
      cr_, "", {kSansFont, size * unit(), bold, PANGO_ALIGN_CENTER, max_lines}, width() * 0.84);
  // Pango leaves the layout without these words if the markup does not parse, so callers must
  // escape plain text first.
  pango_layout_set_markup(layout.get(), markup.c_str(), -1);
  cairo_set_source_rgb(cr_, gray, gray, gray);
  show_layout(cr_, layout.get(), width() * 0.08, y);
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), nullptr, &height);
  return height;
}

namespace {

// A shot without a picture: the storyboard sheet's placeholder box, holding what the sheet
// prints beside it.
void draw_shot_card(Picture& picture, const Shot& shot, FrameState state) {
  // u is 1 at 1280x720 and 1.5 at 1920x1080, so the 24-unit margin becomes 24 or 36 pixels.
  const double u = picture.unit();
  picture.fill(1, 1, 1);
  draw_placeholder_box(
      picture.cr(), {24 * u, 24 * u, picture.width() - 48 * u, picture.height() - 48 * u}, 2 * u);
  double y = picture.height() * 0.2;
  // y moves by measured heights, because the scene and camera fields may each take one line or
  // two.
  y +=
      picture.centred("镜头 " + std::to_string(shot.number) +
                          "  <span weight=\"normal\" size=\"60%\" foreground=\"#606060\">" +
                          markup_escaped(seconds_text(shot_duration_ms(shot) / 1000.0)) + "</span>",
                      56, true, y, 0.1);
  y += 22 * u;
  y += picture.centred(field_markup("场景", single_line(shot.scene)), 28, false, y, 0.1, 2);
  y += 10 * u;
  y += picture.centred(field_markup("机位", single_line(shot.camera)), 28, false, y, 0.1, 2);
  y += 26 * u;
  picture.centred(missing_frame_text(state), 22, false, y, 0.5);
}

}  // namespace

void draw_shot(Picture& picture, const Shot& shot, const ShotFrame& frame) {
  // A frame marked Shown but holding no image also gets the card.
  if (frame.state == FrameState::Shown && frame.image) {
    draw_picture(picture.cr(), {0, 0, picture.width(), picture.height()}, frame.image.get());
    return;
  }
  draw_shot_card(picture, shot, frame.state);
}

std::string png_bytes(cairo_surface_t* surface) {
  std::string bytes;
  // Cairo hands over the PNG in pieces; the lambda captures nothing so that it converts to a C
  // callback, and reaches the string through closure.
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface, append, &bytes) != CAIRO_STATUS_SUCCESS) return "";
  return bytes;
}

}  // namespace plotloom::exporter
