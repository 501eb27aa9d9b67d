/*
 * Writes a timeline's stills, then its subtitles, then the timeline document. The EditTimeline is
 * built first because it settles the media folder and the file name of each clip, which the loop
 * uses to place the stills. The first failure returns at once, so the document is delivered only
 * after everything it refers to.
 */
#include "timeline_export.h"

#include <glib.h>

#include "file_io.h"
#include "output.h"
#include "output_names.h"
#include "shot_picture.h"

namespace plotloom::exporter {
namespace {

// The path made absolute against the working folder, for the file URLs inside the timeline.
std::string absolute(const std::string& path) {
  // With /a as the working folder, cut.xml becomes /a/cut.xml. Parts such as ".." are kept as they
  // are, and both GLib strings must be freed here.
  if (g_path_is_absolute(path.c_str())) return path;
  gchar* folder = g_get_current_dir();
  gchar* joined = g_build_filename(folder, path.c_str(), nullptr);
  std::string out(joined);
  g_free(joined);
  g_free(folder);
  return out;
}

}  // namespace

std::string media_folder_of(const std::string& absolute_path) {
  return sibling_path(absolute_path, "_media/");
}

Outcome<bool> export_timeline(const Storyboard& storyboard, TimelineFormat format, int fps,
                              Aspect aspect, const std::string& path, const FrameSource& frames,
                              const Progress& progress) {
  const std::string target = absolute(path);
  const PictureSize size = picture_of(aspect, kTimelineLines);
  const EditTimeline timeline = build_edit_timeline(storyboard, fps, size, media_folder_of(target));
  // One picture serves every shot, each drawn over the last. It is checked before the folder is
  // made, so a failed allocation leaves nothing on disk.
  Picture picture(size);
  if (!picture.ok()) return Failure{ExitStatus::Failed, "cannot draw the stills: out of memory"};
  make_folders(timeline.media_folder);
  const auto& shots = storyboard.shots;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    progress("timeline: shot " + std::to_string(shots[i].number) + " (" + std::to_string(i + 1) +
             "/" + std::to_string(shots.size()) + ")");
    draw_shot(picture, shots[i], frames(shots[i], size.width, size.height));
    const std::string png = png_bytes(picture.surface());
    if (png.empty())
      return Failure{ExitStatus::Failed,
                     "cannot encode the still of shot " + std::to_string(shots[i].number)};
    // Clip i must belong to shot i: the still is drawn from shots[i] but named by clips[i].
    auto written = deliver(png, timeline.media_folder + timeline.clips[i].media);
    if (!written.ok()) return written;
  }
  // The subtitles take their times from the built timeline, not from the storyboard, so they
  // follow the clips.
  auto subtitles = deliver(srt_text(captions_in_ms(timeline)), srt_path(target));
  if (!subtitles.ok()) return subtitles;
  return deliver(write_timeline(format, timeline), target);
}

}  // namespace plotloom::exporter
