// The picture's shape: vertical (9:16, as most short dramas are made) or horizontal (16:9),
// from the command line or, without one, from the account's 画幅 setting.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace plotloom::exporter {

enum class Aspect { Vertical, Horizontal };

struct PictureSize {
  int width = 0;
  int height = 0;
};

// "9:16" or "16:9"; nothing else.
std::optional<Aspect> parse_aspect(const std::string& text);
const char* aspect_name(Aspect aspect);

// A picture `lines` pixels on its short side, in the aspect's shape: 720 lines are 1280×720
// or 720×1280.
PictureSize picture_of(Aspect aspect, int lines);

// The aspect the account's settings (an auth.getSettings answer) choose: settings.video.ratio.
// No stored ratio reads as 9:16, as the settings dialog shows it; a ratio the exports do not
// make (1:1) is answered as nothing, for the caller to say so.
std::optional<Aspect> account_aspect(const nlohmann::json& settings_answer);

}  // namespace plotloom::exporter
