/*
 * Lays a storyboard's shots end to end on a frame-counted timeline and formats its times and paths
 * for output. build_edit_timeline rounds each shot to whole frames once and starts the next where
 * it ends, so clips neither overlap nor leave gaps. Captions are placed in frames first, and their
 * milliseconds are derived from those frames, which keeps subtitles in step with the cuts.
 */
#include "edit_timeline.h"

#include <cmath>
#include <cstdio>

#include "text.h"

namespace plotloom::exporter {

// At 24 frames a second, frame 1 is 41.67 ms and becomes 42.
long frames_to_ms(long frames, int fps) { return std::lround(frames * 1000.0 / fps); }

long shot_frames(const Shot& shot, int fps) {
  // A shot of 2500 ms at 24 frames a second takes 60 frames.
  const long frames = std::lround(double(shot_duration_ms(shot)) * fps / 1000.0);
  return frames < 1 ? 1 : frames;
}

std::string media_name(std::size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "shot-%03zu.png", index + 1);
  return name;
}

EditTimeline build_edit_timeline(const Storyboard& storyboard, int fps, PictureSize size,
                                 const std::string& media_folder) {
  EditTimeline timeline;
  timeline.name = storyboard.drama_title + " " + storyboard.episode_heading;
  timeline.fps = fps;
  timeline.size = size;
  timeline.media_folder = media_folder;
  long at = 0;
  for (std::size_t i = 0; i < storyboard.shots.size(); ++i) {
    const Shot& shot = storyboard.shots[i];
    EditClip clip;
    clip.shot_number = shot.number;
    clip.scene = single_line(shot.scene);
    clip.camera = single_line(shot.camera);
    clip.name =
        "镜头 " + std::to_string(shot.number) + (clip.scene.empty() ? "" : " · " + clip.scene);
    // Named by position, not by shot number, so shots that share a number still get separate
    // files.
    clip.media = media_name(i);
    clip.start = at;
    clip.frames = shot_frames(shot, fps);
    at = clip.end();
    // The lines share the shot's frames by their length, as they share its time in the
    // animatic; a line too short for a frame of its own is left out.
    // (shot_captions takes any unit of time: here frames.)
    for (Caption& caption : shot_captions(shot.dialogue, clip.start, clip.end())) {
      if (caption.end_ms <= caption.start_ms) continue;
      // The frame times are read before the move, as a braced list is evaluated left to right. The
      // moved caption still carries frames in its ms fields until the next two lines convert them.
      EditCaption timed{caption.start_ms, caption.end_ms, std::move(caption)};
      timed.spoken.start_ms = frames_to_ms(timed.start, fps);
      timed.spoken.end_ms = frames_to_ms(timed.end, fps);
      timeline.captions.push_back(std::move(timed));
    }
    timeline.clips.push_back(std::move(clip));
  }
  timeline.frames = at;
  return timeline;
}

std::vector<Caption> captions_in_ms(const EditTimeline& timeline) {
  std::vector<Caption> captions;
  for (const EditCaption& caption : timeline.captions) captions.push_back(caption.spoken);
  return captions;
}

std::string timecode(long frames, int fps) {
  if (frames < 0) frames = 0;
  // For example, 1501 frames at 24 are 62 whole seconds and 13 frames: 00:01:02:13.
  const long seconds = frames / fps;
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60, frames % fps);
  return text;
}

std::string file_url(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char c : path) {
    // Where char is signed, a byte of UTF-8 text would be negative and the shift below would index
    // outside hex.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

}  // namespace plotloom::exporter
