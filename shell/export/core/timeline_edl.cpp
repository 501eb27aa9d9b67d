// A CMX3600 edit decision list: one cut event per shot on the auxiliary reel, source times
// from the still's start and record times on the timeline, the still's file name as the clip
// name, scene and camera as a locator. Non-drop-frame timecode.
#include <cstdio>

#include "text.h"
#include "timeline_formats.h"

namespace plotloom::exporter {

std::string write_edl(const EditTimeline& timeline) {
  const int fps = timeline.fps;
  // The format is line based: nothing the service wrote may start a line of its own.
  std::string out = "TITLE: " + single_line(timeline.name) + "\nFCM: NON-DROP FRAME\n\n";
  for (std::size_t i = 0; i < timeline.clips.size(); ++i) {
    const EditClip& clip = timeline.clips[i];
    char event[128];
    std::snprintf(event, sizeof event, "%03zu  AX       V     C        %s %s %s %s\n", i + 1,
                  timecode(0, fps).c_str(), timecode(clip.frames, fps).c_str(),
                  timecode(clip.start, fps).c_str(), timecode(clip.end(), fps).c_str());
    out += event;
    out += "* FROM CLIP NAME: " + clip.media + "\n";
    out += "* LOC: " + timecode(clip.start, fps) + " RED     " +
           single_line("场景：" + clip.scene + " 机位：" + clip.camera) + "\n";
    out += "* COMMENT: " + single_line(clip.name) + "\n\n";
  }
  return out;
}

}  // namespace plotloom::exporter
