// MLT XML as Shotcut saves a project: a profile of the frame size and rate, the shots' stills
// as image producers played back to back on track V1 over a black background track, with
// Shotcut's own properties so it opens as a project rather than as one clip, and scene and
// camera as its markers. Times are frames; `out` is the last frame shown.
#include <numeric>

#include "timeline_formats.h"

namespace plotloom::exporter {
namespace {

std::string property(const std::string& name, const std::string& value) {
  return "    <property name=\"" + xml_escaped(name) + "\">" + xml_escaped(value) + "</property>\n";
}

std::string span(long in, long frames) {
  return " in=\"" + std::to_string(in) + "\" out=\"" + std::to_string(in + frames - 1) + "\"";
}

std::string markers(const EditTimeline& timeline) {
  std::string out = "    <properties name=\"shotcut:markers\">\n";
  for (std::size_t i = 0; i < timeline.clips.size(); ++i) {
    const EditClip& clip = timeline.clips[i];
    out += "      <properties name=\"" + std::to_string(i) + "\">\n";
    out += "  " + property("text", "场景：" + clip.scene + " 机位：" + clip.camera);
    out += "  " + property("start", std::to_string(clip.start));
    out += "  " + property("end", std::to_string(clip.start));
    out += "  " + property("color", "#ff0000");
    out += "      </properties>\n";
  }
  return out + "    </properties>\n";
}

}  // namespace

std::string write_mlt(const EditTimeline& timeline) {
  const int width = timeline.size.width, height = timeline.size.height;
  const int divisor = std::gcd(width, height);
  const long total = timeline.frames;
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<mlt LC_NUMERIC=\"C\" version=\"7.12.0\" title=\"" + xml_escaped(timeline.name) +
         "\" producer=\"main_bin\">\n";
  out += "  <profile description=\"" + std::to_string(width) + "x" + std::to_string(height) + " " +
         std::to_string(timeline.fps) + " fps\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) +
         "\" progressive=\"1\" sample_aspect_num=\"1\" sample_aspect_den=\"1\" "
         "display_aspect_num=\"" +
         std::to_string(width / divisor) + "\" display_aspect_den=\"" +
         std::to_string(height / divisor) + "\" frame_rate_num=\"" + std::to_string(timeline.fps) +
         "\" frame_rate_den=\"1\" colorspace=\"709\"/>\n";
  out += "  <playlist id=\"main_bin\">\n" + property("xml_retain", "1") + "  </playlist>\n";
  out += "  <producer id=\"black\"" + span(0, total) + ">\n" +
         property("length", std::to_string(total)) + property("eof", "pause") +
         property("resource", "0") + property("aspect_ratio", "1") +
         property("mlt_service", "color") + property("mlt_image_format", "rgba") +
         property("set.test_audio", "0") + "  </producer>\n";
  out += "  <playlist id=\"background\">\n    <entry producer=\"black\"" + span(0, total) +
         "/>\n  </playlist>\n";
  for (std::size_t i = 0; i < timeline.clips.size(); ++i) {
    const EditClip& clip = timeline.clips[i];
    out += "  <producer id=\"producer" + std::to_string(i) + "\"" + span(0, clip.frames) + ">\n" +
           property("length", std::to_string(clip.frames)) + property("eof", "pause") +
           property("resource", timeline.media_folder + clip.media) + property("ttl", "1") +
           property("aspect_ratio", "1") + property("progressive", "1") +
           property("seekable", "1") + property("mlt_service", "qimage") +
           property("shotcut:caption", clip.name) +
           property("shotcut:comment", "场景：" + clip.scene + "\n机位：" + clip.camera) +
           "  </producer>\n";
  }
  out += "  <playlist id=\"playlist0\">\n" + property("shotcut:video", "1") +
         property("shotcut:name", "V1");
  for (std::size_t i = 0; i < timeline.clips.size(); ++i)
    out += "    <entry producer=\"producer" + std::to_string(i) + "\"" +
           span(0, timeline.clips[i].frames) + "/>\n";
  out += "  </playlist>\n";
  out += "  <tractor id=\"tractor0\" title=\"" + xml_escaped(timeline.name) + "\"" +
         span(0, total) + ">\n" + property("shotcut", "1") +
         property("shotcut:projectAudioChannels", "2") + property("shotcut:projectFolder", "0") +
         markers(timeline);
  out += "    <track producer=\"background\"/>\n    <track producer=\"playlist0\"/>\n";
  out += "    <transition id=\"transition0\">\n" + property("a_track", "0") +
         property("b_track", "1") + property("mlt_service", "mix") +
         property("always_active", "1") + property("sum", "1") + "    </transition>\n";
  out += "    <transition id=\"transition1\">\n" + property("a_track", "0") +
         property("b_track", "1") + property("version", "0.9") +
         property("mlt_service", "frei0r.cairoblend") + property("threads", "0") +
         property("disable", "1") + "    </transition>\n";
  out += "  </tractor>\n</mlt>\n";
  return out;
}

}  // namespace plotloom::exporter
