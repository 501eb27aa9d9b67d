// OpenTimelineIO JSON: a Timeline.1 with one video Track.1 of Clip.2 children, each pointing at
// its still by an ExternalReference.1 and carrying a Marker.2 with its scene and camera. Times
// are RationalTime.1 values in frames at the timeline's rate.
#include <nlohmann/json.hpp>

#include "timeline_formats.h"

namespace plotloom::exporter {
namespace {

using Json = nlohmann::ordered_json;

Json rational_time(long frames, int fps) {
  return {{"OTIO_SCHEMA", "RationalTime.1"}, {"rate", double(fps)}, {"value", double(frames)}};
}

Json time_range(long start, long frames, int fps) {
  return {{"OTIO_SCHEMA", "TimeRange.1"},
          {"duration", rational_time(frames, fps)},
          {"start_time", rational_time(start, fps)}};
}

Json clip_json(const EditTimeline& timeline, const EditClip& clip) {
  const int fps = timeline.fps;
  Json marker = {{"OTIO_SCHEMA", "Marker.2"},
                 {"metadata", Json::object()},
                 {"name", "场景：" + clip.scene},
                 {"color", "RED"},
                 {"marked_range", time_range(0, 0, fps)},
                 {"comment", "机位：" + clip.camera}};
  Json media = {{"OTIO_SCHEMA", "ExternalReference.1"},
                {"metadata", Json::object()},
                {"name", clip.media},
                {"available_range", nullptr},
                {"available_image_bounds", nullptr},
                {"target_url", file_url(timeline.media_folder + clip.media)}};
  return {{"OTIO_SCHEMA", "Clip.2"},
          {"metadata",
           {{"plotloom",
             {{"shot_number", clip.shot_number}, {"scene", clip.scene}, {"camera", clip.camera}}}}},
          {"name", clip.name},
          {"source_range", time_range(0, clip.frames, fps)},
          {"effects", Json::array()},
          {"markers", Json::array({marker})},
          {"enabled", true},
          {"media_references", {{"DEFAULT_MEDIA", media}}},
          {"active_media_reference_key", "DEFAULT_MEDIA"}};
}

Json composition(const char* schema, const std::string& name, Json children) {
  return {{"OTIO_SCHEMA", schema},   {"metadata", Json::object()},     {"name", name},
          {"source_range", nullptr}, {"effects", Json::array()},       {"markers", Json::array()},
          {"enabled", true},         {"children", std::move(children)}};
}

}  // namespace

std::string write_otio(const EditTimeline& timeline) {
  Json clips = Json::array();
  for (const EditClip& clip : timeline.clips) clips.push_back(clip_json(timeline, clip));
  Json track = composition("Track.1", "V1", std::move(clips));
  track["kind"] = "Video";
  const Json document = {{"OTIO_SCHEMA", "Timeline.1"},
                         {"metadata", Json::object()},
                         {"name", timeline.name},
                         {"global_start_time", rational_time(0, timeline.fps)},
                         {"tracks", composition("Stack.1", "tracks", Json::array({track}))}};
  // Invalid UTF-8 is replaced rather than thrown on: the text comes from the service.
  return document.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace plotloom::exporter
