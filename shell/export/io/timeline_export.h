// A timeline export on disk: the stills of every shot in FILE's stem + "_media/", the spoken
// lines in a .srt beside FILE, and FILE itself last, in the chosen editor's format.
#pragma once

#include <string>

#include "animatic_video.h"
#include "aspect.h"
#include "drama_reader.h"
#include "outcome.h"
#include "timeline_formats.h"

namespace plotloom::exporter {

// The frame size of a timeline: 1080 lines on the short side.
inline constexpr int kTimelineLines = 1080;

// The stills' folder of a timeline file: /a/cut.xml → /a/cut_media/ (absolute, ending in '/').
std::string media_folder_of(const std::string& absolute_path);

Outcome<bool> export_timeline(const Storyboard& storyboard, TimelineFormat format, int fps,
                              Aspect aspect, const std::string& path, const FrameSource& frames,
                              const Progress& progress);

}  // namespace plotloom::exporter
