// FCPXML 1.10: a library with one event and one project; each shot a `video` clip of its still
// on the spine, its spoken lines as Basic Titles connected above it, scene and camera as a
// marker. Times are rational seconds in whole frames.
#include "text.h"
#include "timeline_formats.h"

namespace plotloom::exporter {
namespace {

// Starts with a space so calls can be chained after a tag name. The value is escaped here, so
// callers pass raw text; escaping it beforehand would double it.
std::string attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + xml_escaped(value) + "\"";
}

// Resource ids that the sequence, assets and titles refer to. They must stay distinct from each
// other and from the asset ids, which begin at r4.
constexpr const char* kSequenceFormat = "r1";
constexpr const char* kStillFormat = "r2";
constexpr const char* kTitleEffect = "r3";

// The resources and the spine both call this with the clip's index, which is what ties a clip to
// its still: clip 0 is r4, clip 1 is r5.
std::string asset_id(std::size_t index) {
  std::string id = "r";  // (appended rather than added: GCC 12 warns wrongly on "r" + …)
  return id += std::to_string(index + 4);
}

// One caption as a title inside its clip's element. index counts over the whole timeline, not
// within the clip, so style ids do not repeat between clips.
std::string title(const EditTimeline& timeline, const EditClip& clip, const EditCaption& caption,
                  std::size_t index) {
  const std::string style = "ts" + std::to_string(index + 1);
  const int fps = timeline.fps;
  // A caption at frame 112 in a clip that starts at 100 gets an offset of 12 frames.
  std::string out = "              <title" + attr("ref", kTitleEffect) + attr("lane", "1") +
                    attr("offset", fcpxml_time(caption.start - clip.start, fps)) +
                    attr("name", "字幕 " + std::to_string(index + 1)) + attr("start", "0s") +
                    attr("duration", fcpxml_time(caption.end - caption.start, fps)) + ">\n";
  // The reference must equal the id of the definition written just below. The caption is element
  // text, not an attribute, so it is escaped here directly.
  out += "                <text><text-style" + attr("ref", style) + ">" +
         xml_escaped(caption_line(caption.spoken)) + "</text-style></text>\n";
  out += "                <text-style-def" + attr("id", style) + "><text-style" +
         attr("font", "Noto Sans CJK SC") + attr("fontSize", "60") + attr("fontColor", "1 1 1 1") +
         attr("alignment", "center") + (caption.spoken.narration ? attr("italic", "1") : "") +
         "/></text-style-def>\n";
  out += "              </title>\n";
  return out;
}

}  // namespace

std::string write_fcpxml(const EditTimeline& timeline) {
  const int fps = timeline.fps;
  const std::string width = std::to_string(timeline.size.width);
  const std::string height = std::to_string(timeline.size.height);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n";
  out += "  <resources>\n";
  // The sequence format carries the frame duration; the format for stills has the same size but no
  // rate.
  out += "    <format" + attr("id", kSequenceFormat) + attr("frameDuration", fcpxml_time(1, fps)) +
         attr("width", width) + attr("height", height) + "/>\n";
  out += "    <format" + attr("id", kStillFormat) + attr("name", "FFVideoFormatRateUndefined") +
         attr("width", width) + attr("height", height) + "/>\n";
  out += "    <effect" + attr("id", kTitleEffect) + attr("name", "Basic Title") +
         attr("uid",
              ".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/"
              "Basic Title.moti") +
         "/>\n";
  // Each clip gets its own asset, even when two clips use the same file.
  for (std::size_t i = 0; i < timeline.clips.size(); ++i) {
    const EditClip& clip = timeline.clips[i];
    // A still has no running time, so the asset's duration is zero and the clip on the spine sets
    // how long it shows.
    out += "    <asset" + attr("id", asset_id(i)) + attr("name", clip.media) + attr("start", "0s") +
           attr("duration", "0s") + attr("hasVideo", "1") + attr("format", kStillFormat) +
           attr("videoSources", "1") + ">\n";
    // Folder and file name are joined with nothing between them, so media_folder has to end with
    // its separator.
    out += "      <media-rep" + attr("kind", "original-media") +
           attr("src", file_url(timeline.media_folder + clip.media)) + "/>\n";
    out += "    </asset>\n";
  }
  out += "  </resources>\n  <library>\n";
  out += "    <event" + attr("name", timeline.name) + ">\n";
  out += "      <project" + attr("name", timeline.name) + ">\n";
  out += "        <sequence" + attr("format", kSequenceFormat) +
         attr("duration", fcpxml_time(timeline.frames, fps)) + attr("tcStart", "0s") +
         attr("tcFormat", "NDF") + ">\n";
  out += "          <spine>\n";
  // Runs on across clips, so each caption is written at most once, which relies on captions being
  // ordered by start. With clips 0 to 48 and 48 to 96, a caption at 40 goes to the first and one
  // at 48 to the second. A caption that runs past its clip's end stays with the clip it starts in.
  std::size_t next_caption = 0;
  for (std::size_t i = 0; i < timeline.clips.size(); ++i) {
    const EditClip& clip = timeline.clips[i];
    // The offset is the clip's place on the timeline, while start is in the clip's own time.
    out += "            <video" + attr("ref", asset_id(i)) +
           attr("offset", fcpxml_time(clip.start, fps)) + attr("name", clip.name) +
           attr("start", "0s") + attr("duration", fcpxml_time(clip.frames, fps)) + ">\n";
    // Connected items come before markers in a clip. The clip starts at 0s of its own time,
    // so a title's offset is its distance from the clip's first frame.
    for (; next_caption < timeline.captions.size() &&
           timeline.captions[next_caption].start < clip.end();
         ++next_caption)
      out += title(timeline, clip, timeline.captions[next_caption], next_caption);
    // The marker is one frame long and sits on the clip's first frame, with the scene as its value
    // and the camera as its note.
    out += "              <marker" + attr("start", "0s") + attr("duration", fcpxml_time(1, fps)) +
           attr("value", "场景：" + clip.scene) + attr("note", "机位：" + clip.camera) + "/>\n";
    out += "            </video>\n";
  }
  out += "          </spine>\n        </sequence>\n      </project>\n    </event>\n";
  out += "  </library>\n</fcpxml>\n";
  return out;
}

}  // namespace plotloom::exporter
