// An H.264 MP4 made of still pictures: each picture is converted and encoded in full once, then
// repeated a few times a second as frames the encoder codes as unchanged (variable frame rate,
// millisecond time base, so every picture starts and ends on its exact millisecond).
// libx264 through libavcodec, muxed by libavformat, pictures converted by swscale.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "outcome.h"

namespace plotloom::exporter {

class VideoEncoder {
 public:
  static Outcome<std::unique_ptr<VideoEncoder>> open(int width, int height);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // `picture` (ARGB32, the video's size) shows from start_ms until end_ms; a key picture
  // starts a new group, so a player can seek straight to it.
  Outcome<bool> add(cairo_surface_t* picture, long start_ms, long end_ms, bool key);
  // The whole file, its index at the front for players that stream it; the encoder is
  // unusable afterwards.
  Outcome<std::string> finish();

  struct State;

 private:
  explicit VideoEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace plotloom::exporter
