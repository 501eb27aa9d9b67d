/*
 * Converts between the texts 9:16 and 16:9 and the Aspect type, works out pixel sizes from the
 * short side, and digs the stored ratio out of an account's settings answer.
 */
#include "aspect.h"

namespace plotloom::exporter {

std::optional<Aspect> parse_aspect(const std::string& text) {
  if (text == "9:16") return Aspect::Vertical;
  if (text == "16:9") return Aspect::Horizontal;
  return std::nullopt;
}

const char* aspect_name(Aspect aspect) { return aspect == Aspect::Vertical ? "9:16" : "16:9"; }

PictureSize picture_of(Aspect aspect, int lines) {
  // Multiplying before the integer division keeps the result exact for the usual sizes: 720 * 16 /
  // 9 is 1280 and 1080 gives 1920. Other counts round down, so 481 gives 855.
  const int long_side = lines * 16 / 9;
  return aspect == Aspect::Vertical ? PictureSize{lines, long_side} : PictureSize{long_side, lines};
}

std::optional<Aspect> account_aspect(const nlohmann::json& settings_answer) {
  // Stays null unless settings and video are both objects and ratio is present.
  const nlohmann::json* ratio = nullptr;
  if (settings_answer.is_object()) {
    const auto settings = settings_answer.find("settings");
    if (settings != settings_answer.end() && settings->is_object()) {
      const auto video = settings->find("video");
      if (video != settings->end() && video->is_object()) {
        const auto found = video->find("ratio");
        if (found != video->end()) ratio = &*found;
      }
    }
  }
  // As the dialog reads it: only a non-empty text counts as stored.
  if (!ratio || !ratio->is_string() || ratio->get<std::string>().empty()) return Aspect::Vertical;
  return parse_aspect(ratio->get<std::string>());
}

}  // namespace plotloom::exporter
