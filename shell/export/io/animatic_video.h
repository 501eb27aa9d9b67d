// The animatic as an MP4 (16:9 or 9:16): the title card, then each shot's first frame fitted (or a
// card with its number, scene and camera), the dialogue burned in below when asked for.
#pragma once

#include <functional>
#include <string>

#include "animatic_timeline.h"
#include "arguments.h"
#include "aspect.h"
#include "drama_reader.h"
#include "images.h"
#include "outcome.h"

namespace plotloom::exporter {

// The video's pixels: 720 or 1080 lines on the short side, in the aspect's shape.
PictureSize picture_size(VideoSize size, Aspect aspect);

// A shot's first frame, fetched and decoded to fit a box of the given pixels.
using FrameSource = std::function<ShotFrame(const Shot& shot, int width, int height)>;

Outcome<std::string> animatic_video(const Storyboard& storyboard, const Timeline& timeline,
                                    VideoSize size, Aspect aspect, bool burn_captions,
                                    const FrameSource& frames, const Progress& progress);

}  // namespace plotloom::exporter
