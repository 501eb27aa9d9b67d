// Final Cut Pro 7 XML, version 4: one sequence, the shots on video track 1, the spoken lines as
// Text generators on track 2. Times are frames at the sequence's timebase.
#include "text.h"
#include "timeline_formats.h"

namespace plotloom::exporter {
namespace {

// Only the text is escaped. The name goes in as it stands, so it has to be a valid element name
// already.
std::string tag(const std::string& name, const std::string& text) {
  return "<" + name + ">" + xml_escaped(text) + "</" + name + ">";
}
std::string tag(const std::string& name, long number) { return tag(name, std::to_string(number)); }

// With ntsc FALSE the timebase is the exact rate: 30 means 30 frames a second, not 29.97.
std::string rate(int fps) {
  return "<rate><timebase>" + std::to_string(fps) + "</timebase><ntsc>FALSE</ntsc></rate>";
}

std::string clip_item(const EditTimeline& timeline, const EditClip& clip, std::size_t index) {
  // Ids count from 1, so index 0 gives "clipitem-1" and "file-1". The file id follows the clip,
  // not the picture: two clips that show the same still each get a full file element of their own.
  const std::string n = std::to_string(index + 1);
  std::string out = "        <clipitem id=\"clipitem-" + n + "\">\n";
  // Readers take the first name inside a clip item as its name: it comes first.
  out += "          " + tag("name", clip.name) + "\n";
  out += "          <enabled>TRUE</enabled>\n";
  out += "          " + tag("duration", clip.frames) + "\n";
  out += "          " + rate(timeline.fps) + "\n";
  // start and end are places in the sequence, in and out are places in the source. A still has no
  // earlier material to skip, so in is 0 and out is the clip's length.
  out += "          " + tag("start", clip.start) + tag("end", clip.end()) + tag("in", 0L) +
         tag("out", clip.frames) + "\n";
  out += "          <file id=\"file-" + n + "\">\n";
  out += "            " + tag("name", clip.media) + "\n";
  // Folder and file name are joined with nothing between them, so the separator must already be
  // part of one of them.
  out += "            " + tag("pathurl", file_url(timeline.media_folder + clip.media)) + "\n";
  out += "            " + rate(timeline.fps) + tag("duration", clip.frames) + "\n";
  out += "            <media><video><samplecharacteristics>" + tag("width", timeline.size.width) +
         tag("height", timeline.size.height) + "</samplecharacteristics></video></media>\n";
  out += "          </file>\n";
  // The marker's times count from the clip, so in 0 puts it on the first frame; out -1 marks a
  // point without a length.
  out += "          <marker>" + tag("name", "场景：" + clip.scene) +
         tag("comment", "机位：" + clip.camera) + "<in>0</in><out>-1</out></marker>\n";
  out += "        </clipitem>\n";
  return out;
}

std::string caption_item(const EditTimeline& timeline, const EditCaption& caption,
                         std::size_t index) {
  // `end` is the frame after the last one shown: a caption from 48 to 120 lasts 72 frames and is
  // written with start 48, end 120, in 0 and out 72. The MLT writer differs here, since its `out`
  // is the last frame itself.
  const long frames = caption.end - caption.start;
  std::string out =
      "        <generatoritem id=\"generatoritem-" + std::to_string(index + 1) + "\">\n";
  out += "          " + tag("name", "字幕 " + std::to_string(index + 1)) + "\n";
  out += "          <enabled>TRUE</enabled>\n";
  out += "          " + tag("duration", frames) + rate(timeline.fps) + "\n";
  out += "          " + tag("start", caption.start) + tag("end", caption.end) + tag("in", 0L) +
         tag("out", frames) + "\n";
  out +=
      "          <effect><name>Text</name><effectid>Text</effectid>"
      "<effectcategory>Text</effectcategory><effecttype>generator</effecttype>"
      "<mediatype>video</mediatype>\n";
  // The spoken line travels as the value of the generator's "str" parameter; the item's own name
  // is just a numbered label.
  out += "            <parameter><parameterid>str</parameterid><name>Text</name>" +
         tag("value", caption_line(caption.spoken)) + "</parameter>\n";
  out += "          </effect>\n";
  out += "        </generatoritem>\n";
  return out;
}

}  // namespace

std::string write_xmeml(const EditTimeline& timeline) {
  const std::string r = rate(timeline.fps);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n";
  out += "  <sequence id=\"sequence-1\">\n";
  out += "    " + tag("name", timeline.name) + "\n";
  out += "    " + tag("duration", timeline.frames) + "\n";
  out += "    " + r + "\n";
  // Timecode starts at zero and is non-drop (NDF), which agrees with the whole-number rate written
  // by rate().
  out += "    <timecode>" + r +
         "<string>00:00:00:00</string><frame>0</frame><displayformat>NDF</displayformat>"
         "</timecode>\n";
  out += "    <media>\n      <video>\n";
  out += "        <format><samplecharacteristics>" + r + tag("width", timeline.size.width) +
         tag("height", timeline.size.height) +
         "<anamorphic>FALSE</anamorphic><pixelaspectratio>square</pixelaspectratio>"
         "<fielddominance>none</fielddominance></samplecharacteristics></format>\n";
  out += "        <track>\n";
  for (std::size_t i = 0; i < timeline.clips.size(); ++i)
    out += clip_item(timeline, timeline.clips[i], i);
  out += "        <enabled>TRUE</enabled><locked>FALSE</locked>\n        </track>\n";
  // This track is written even when there are no captions, and is then empty. Silence between
  // lines needs no filler element, because the items carry their own start and end.
  out += "        <track>\n";
  for (std::size_t i = 0; i < timeline.captions.size(); ++i)
    out += caption_item(timeline, timeline.captions[i], i);
  out += "        <enabled>TRUE</enabled><locked>FALSE</locked>\n        </track>\n";
  out += "      </video>\n    </media>\n  </sequence>\n</xmeml>\n";
  return out;
}

}  // namespace plotloom::exporter
