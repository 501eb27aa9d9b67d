// MLT XML as Shotcut saves a project: a profile of the frame size and rate, the shots' stills
// as image producers played back to back on track V1 over a black background track, with
// Shotcut's own properties so it opens as a project rather than as one clip, and scene and
// camera as its markers, the spoken lines as text clips on track V2. Times are frames; `out` is
// the last frame shown.
#include <algorithm>
#include <numeric>

#include "text.h"
#include "timeline_formats.h"

namespace plotloom::exporter {
namespace {

std::string property(const std::string& name, const std::string& value) {
  return "    <property name=\"" + xml_escaped(name) + "\">" + xml_escaped(value) + "</property>\n";
}

std::string span(long in, long frames) {
  return " in=\"" + std::to_string(in) + "\" out=\"" + std::to_string(in + frames - 1) + "\"";
}

// A caption's text broken into lines that fit `columns` full-width characters (ASCII counts
// half): the text filter does not wrap.
std::string wrapped(const std::string& text, double columns) {
  std::u32string out;
  double used = 0;
  for (const char32_t c : decode_utf8(text)) {
    const double width = c < 0x80 ? 0.5 : 1;
    if (used + width > columns && used > 0) {
      out += U'\n';
      used = 0;
    }
    out += c;
    used += width;
  }
  return encode_utf8(out);
}

// The spoken lines on track V2: a transparent clip each, with Shotcut's "Text: Simple" filter
// drawing the line in white on a dark box near the bottom, as the animatic burns it in.
std::string caption_producers(const EditTimeline& timeline) {
  const int width = timeline.size.width, height = timeline.size.height;
  const int size = std::min(width, height) * 34 / 720;
  const std::string geometry = std::to_string(width / 10) + " " + std::to_string(height * 6 / 10) +
                               " " + std::to_string(width * 8 / 10) + " " +
                               std::to_string(height * 37 / 100) + " 1";
  std::string out;
  for (std::size_t i = 0; i < timeline.captions.size(); ++i) {
    const EditCaption& caption = timeline.captions[i];
    const long frames = caption.end - caption.start;
    out += "  <producer id=\"caption" + std::to_string(i) + "\"" + span(0, frames) + ">\n" +
           property("length", std::to_string(frames)) + property("eof", "pause") +
           property("resource", "#00000000") + property("mlt_service", "color") +
           property("mlt_image_format", "rgba") +
           property("shotcut:caption", "字幕 " + std::to_string(i + 1));
    out += "    <filter id=\"caption-text" + std::to_string(i) + "\">\n  " +
           property("argument", wrapped(caption_line(caption.spoken), width * 0.8 / size)) + "  " +
           property("geometry", geometry) + "  " + property("family", "Noto Sans CJK SC") + "  " +
           property("size", std::to_string(size)) + "  " + property("weight", "400") + "  " +
           property("style", caption.spoken.narration ? "italic" : "normal") + "  " +
           property("fgcolour", "#ffffffff") + "  " + property("bgcolour", "#cc000000") + "  " +
           property("olcolour", "#00000000") + "  " + property("pad", std::to_string(size / 3)) +
           "  " + property("halign", "center") + "  " + property("valign", "bottom") + "  " +
           property("mlt_service", "dynamictext") + "  " +
           property("shotcut:filter", "dynamicText") + "    </filter>\n  </producer>\n";
  }
  out += "  <playlist id=\"playlist1\">\n" + property("shotcut:video", "1") +
         property("shotcut:name", "V2");
  long at = 0;
  for (std::size_t i = 0; i < timeline.captions.size(); ++i) {
    const EditCaption& caption = timeline.captions[i];
    if (caption.start > at)
      out += "    <blank length=\"" + std::to_string(caption.start - at) + "\"/>\n";
    out += "    <entry producer=\"caption" + std::to_string(i) + "\"" +
           span(0, caption.end - caption.start) + "/>\n";
    at = caption.end;
  }
  return out + "  </playlist>\n";
}

// Track `track` drawn over the ones below it.
std::string blend(int track) {
  return "    <transition id=\"blend" + std::to_string(track) + "\">\n" + property("a_track", "0") +
         property("b_track", std::to_string(track)) + property("mlt_service", "affine") +
         property("always_active", "1") + "    </transition>\n";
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
  const bool captions = !timeline.captions.empty();
  if (captions) out += caption_producers(timeline);
  out += "  <tractor id=\"tractor0\" title=\"" + xml_escaped(timeline.name) + "\"" +
         span(0, total) + ">\n" + property("shotcut", "1") +
         property("shotcut:projectAudioChannels", "2") + property("shotcut:projectFolder", "0") +
         markers(timeline);
  out += "    <track producer=\"background\"/>\n    <track producer=\"playlist0\"/>\n";
  if (captions) out += "    <track producer=\"playlist1\"/>\n";
  out += "    <transition id=\"transition0\">\n" + property("a_track", "0") +
         property("b_track", "1") + property("mlt_service", "mix") +
         property("always_active", "1") + property("sum", "1") + "    </transition>\n";
  // MLT's own compositing (affine) rather than a plugin's, so any MLT with its core plays it.
  out += blend(1);
  if (captions) out += blend(2);
  out += "  </tractor>\n</mlt>\n";
  return out;
}

}  // namespace plotloom::exporter
