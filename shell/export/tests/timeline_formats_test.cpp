/*
 * Builds small storyboards into edit timelines, writes them in five editing formats and checks the
 * text that comes out. Clip times are read back by a separate small reader per format and compared
 * in frames with the timeline itself, so one expectation serves all five. The other tests look for
 * exact pieces of text: still locations, escaping, markers, captions, line wrapping and line
 * breaks. Most expected numbers follow from the sample's three shots at 25 frames a second.
 */
#include "timeline_formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "text.h"

namespace plotloom::exporter {
namespace {

// At 25 fps the shots last 63, 75 and 38 frames (62.5 and 37.5 round up, and a duration of 0
// becomes 3 seconds), so they start at 0, 63 and 138 and end at 176. The second shot has only a
// stage direction, which gives no caption. The markup characters in the first scene and the space
// and Chinese in the folder name are there to exercise escaping.
EditTimeline sample(int fps = 25) {
  Storyboard storyboard{
      "重生之复仇千金",
      "第1集 重生",
      {{1, 2.5, "近景", "咖啡馆 <日> & 夜", "林晚：你来了。\n旁白：她等了三年。", ""},
       {2, 0, "", "", "（林晚转身）", ""},
       {3, 1.5, "俯拍", "林家客厅", "顾沉（冷笑）：好久不见。", ""}}};
  return build_edit_timeline(storyboard, fps, picture_of(Aspect::Vertical, 1080),
                             "/tmp/剪辑 1/cut_media/");
}

// Every match of `pattern`'s first group, in order.
std::vector<std::string> all(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The iterator keeps a pointer to the regex, so it must be a named object that outlives the
  // loop.
  const std::regex re(pattern);
  // A default-constructed iterator marks the end of the matches.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    found.push_back((*it)[1]);
  return found;
}

// "75/25s" or "3s" in frames at `fps`; -1 when it is not a whole number of frames.
long frames_of(const std::string& time, int fps) {
  std::smatch m;
  // Text that is not a time at all also answers -1, a length no clip has, so a malformed time
  // fails the comparison.
  if (!std::regex_match(time, m, std::regex(R"re((\d+)(?:/(\d+))?s)re"))) return -1;
  const long num = std::stol(m[1]);
  const long den = m[2].matched ? std::stol(m[2]) : 1;
  // Multiplying before dividing keeps this exact: 75/25s at 25 fps is 75, while 38/25s at 24 fps
  // is 912/25, not whole, so -1.
  return num * fps % den == 0 ? num * fps / den : -1;
}

TEST(TimelineFormats, FormatNamesAndEndings) {
  const struct {
    const char* name;
    TimelineFormat format;
    const char* extension;
  } cases[] = {{"xmeml", TimelineFormat::Xmeml, ".xml"},
               {"fcpxml", TimelineFormat::Fcpxml, ".fcpxml"},
               {"otio", TimelineFormat::Otio, ".otio"},
               {"edl", TimelineFormat::Edl, ".edl"},
               {"mlt", TimelineFormat::Mlt, ".mlt"}};
  for (const auto& c : cases) {
    EXPECT_EQ(parse_timeline_format(c.name), c.format);
    EXPECT_STREQ(timeline_extension(c.format), c.extension);
  }
  // An unknown name gives no format, and names are matched by case.
  EXPECT_EQ(parse_timeline_format("aaf"), std::nullopt);
  EXPECT_EQ(parse_timeline_format("XMEML"), std::nullopt);
}

TEST(TimelineFormats, FcpxmlTimesAreWholeFrames) {
  // Whole seconds lose the denominator, but other times keep the rate as theirs: 75 frames at 24
  // fps stays 75/24s and is not reduced to 25/8s.
  const struct {
    long frames;
    int fps;
    const char* text;
  } cases[] = {{0, 24, "0s"}, {72, 24, "3s"}, {75, 24, "75/24s"}, {1, 30, "1/30s"}};
  for (const auto& c : cases) EXPECT_EQ(fcpxml_time(c.frames, c.fps), c.text);
}

// Each format's clips in order with their start and length in frames, read back from its text.
struct ClipTimes {
  long start, frames;
  bool operator==(const ClipTimes&) const = default;
};

// Xmeml, FCPXML and EDL write positions, which are read directly. OTIO and MLT tracks hold only
// lengths in order, so there the start is the sum of the lengths before it.
std::vector<ClipTimes> read_clips(TimelineFormat format, const std::string& text, int fps) {
  std::vector<ClipTimes> clips;
  switch (format) {
    case TimelineFormat::Xmeml: {
      // The lazy [^]*? crosses line breaks, which a dot would not, and stops at the first start
      // after the clipitem tag.
      const auto starts = all(text, R"re(<clipitem[^>]*>[^]*?<start>(\d+)</start>)re");
      const auto ends = all(text, R"re(<clipitem[^>]*>[^]*?<end>(\d+)</end>)re");
      // If one number is missing the shorter list decides, and the clip count then differs from
      // the expected one.
      for (std::size_t i = 0; i < starts.size() && i < ends.size(); ++i)
        clips.push_back({std::stol(starts[i]), std::stol(ends[i]) - std::stol(starts[i])});
      break;
    }
    case TimelineFormat::Fcpxml: {
      const auto offsets = all(text, R"re(<video ref="[^"]*" offset="([^"]*)")re");
      // [^>]* keeps the search inside the one tag, so a title's duration is not taken for the
      // clip's.
      const auto durations = all(text, R"re(<video [^>]*duration="([^"]*)")re");
      for (std::size_t i = 0; i < offsets.size() && i < durations.size(); ++i)
        clips.push_back({frames_of(offsets[i], fps), frames_of(durations[i], fps)});
      break;
    }
    case TimelineFormat::Otio: {
      const auto document = nlohmann::json::parse(text);
      long at = 0;  // a track's clips play back to back
      for (const auto& clip : document["tracks"]["children"][0]["children"]) {
        const auto& duration = clip["source_range"]["duration"];
        // The value is a frame count only when its rate is the timeline's.
        EXPECT_EQ(duration["rate"], fps);
        clips.push_back({at, duration["value"].get<long>()});
        at += clips.back().frames;
      }
      break;
    }
    case TimelineFormat::Edl: {
      const std::regex tc(R"re((\d\d):(\d\d):(\d\d):(\d\d))re");
      // Non-drop timecode counts every frame, so plain multiplication is enough: 00:00:05:13 at 25
      // fps is 5 * 25 + 13 = 138.
      const auto frames = [&](const std::string& t) {
        std::smatch m;
        std::regex_match(t, m, tc);
        return ((std::stol(m[1]) * 60 + std::stol(m[2])) * 60 + std::stol(m[3])) * fps +
               std::stol(m[4]);
      };
      // The four groups are source in, source out, record in and record out.
      const std::regex event(R"re((?:^|\n)\d{3}  AX +V +C +(\S+) (\S+) (\S+) (\S+)\n)re");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), event);
           it != std::sregex_iterator(); ++it) {
        // Source and record lengths must agree, or the event would ask for a change of speed.
        EXPECT_EQ(frames((*it)[2]) - frames((*it)[1]), frames((*it)[4]) - frames((*it)[3]));
        clips.push_back({frames((*it)[3]), frames((*it)[4]) - frames((*it)[3])});
      }
      break;
    }
    case TimelineFormat::Mlt: {
      long at = 0;
      // Only the picture track is read; captions sit in playlist1. If playlist0 is missing, substr
      // throws and the test fails.
      const std::string playlist = text.substr(text.find("<playlist id=\"playlist0\">"));
      for (const std::string& entry :
           all(playlist.substr(0, playlist.find("</playlist>")), R"re((<entry [^>]*>))re")) {
        std::smatch m;
        std::regex_search(entry, m, std::regex(R"re(in="(\d+)" out="(\d+)")re"));
        // MLT's out is the last frame shown, not the one after it, so in 0 and out 62 make 63
        // frames.
        clips.push_back({at, std::stol(m[2]) - std::stol(m[1]) + 1});
        at += clips.back().frames;
      }
      break;
    }
  }
  return clips;
}

// A format is covered by the back-to-back test only if it is listed here.
const TimelineFormat kFormats[] = {TimelineFormat::Xmeml, TimelineFormat::Fcpxml,
                                   TimelineFormat::Otio, TimelineFormat::Edl, TimelineFormat::Mlt};

TEST(TimelineFormats, EveryFormatHoldsTheClipsBackToBack) {
  // At 24 and 30 fps the 2.5 and 1.5 second shots are whole frames; at 25 they are not, so
  // rounding is tested too.
  for (const int fps : {24, 25, 30}) {
    const EditTimeline timeline = sample(fps);
    std::vector<ClipTimes> expected;
    // The expected times come from the timeline, so this checks the writers and not how the
    // timeline was built.
    for (const EditClip& clip : timeline.clips) expected.push_back({clip.start, clip.frames});
    for (const TimelineFormat format : kFormats)
      EXPECT_EQ(read_clips(format, write_timeline(format, timeline), fps), expected)
          << timeline_extension(format) << " at " << fps;
  }
}

TEST(TimelineFormats, StillsByPercentEncodedUrlOrPathAndChineseIntact) {
  const EditTimeline timeline = sample();
  // The slashes stay as they are while the space and each UTF-8 byte of the Chinese are encoded.
  // The shot's last digit and the ending are added by each case.
  const std::string url = "file:///tmp/%E5%89%AA%E8%BE%91%201/cut_media/shot-00";
  // The XML formats must escape the scene's markup characters, while OTIO and EDL keep them as
  // written. MLT takes a plain path instead of a URL. The EDL marker at 00:00:05:13 is frame 138,
  // where the third shot starts.
  const struct {
    TimelineFormat format;
    std::vector<std::string> pieces;
  } cases[] = {
      {TimelineFormat::Xmeml,
       {"<name>镜头 1 · 咖啡馆 &lt;日&gt; &amp; 夜</name>", "<pathurl>" + url + "1.png</pathurl>",
        "<displayformat>NDF</displayformat>", "<name>场景：林家客厅</name>",
        "<comment>机位：俯拍</comment>", "<value>林晚：你来了。</value>",
        "<value>顾沉：好久不见。</value>", "<width>1080</width><height>1920</height>",
        "<xmeml version=\"4\">"}},
      {TimelineFormat::Fcpxml,
       {"<fcpxml version=\"1.10\">", "src=\"" + url + "3.png\"", "tcFormat=\"NDF\"",
        "name=\"镜头 1 · 咖啡馆 &lt;日&gt; &amp; 夜\"", "value=\"场景：林家客厅\"",
        "note=\"机位：俯拍\"", ">旁白：她等了三年。</text-style>", "frameDuration=\"1/25s\"",
        "width=\"1080\" height=\"1920\""}},
      {TimelineFormat::Otio,
       {"\"target_url\": \"" + url + "2.png\"", "\"name\": \"镜头 1 · 咖啡馆 <日> & 夜\"",
        "\"OTIO_SCHEMA\": \"Clip.2\"", "\"OTIO_SCHEMA\": \"Marker.2\"",
        "\"comment\": \"机位：俯拍\""}},
      {TimelineFormat::Edl,
       {"TITLE: 重生之复仇千金 第1集 重生\nFCM: NON-DROP FRAME\n",
        "* FROM CLIP NAME: shot-002.png\n", "* COMMENT: 镜头 1 · 咖啡馆 <日> & 夜\n",
        "* LOC: 00:00:05:13 RED     场景：林家客厅 机位：俯拍\n"}},
      {TimelineFormat::Mlt,
       {"<property name=\"resource\">/tmp/剪辑 1/cut_media/shot-001.png</property>",
        "width=\"1080\" height=\"1920\"", "display_aspect_num=\"9\" display_aspect_den=\"16\"",
        "frame_rate_num=\"25\" frame_rate_den=\"1\"",
        "<property name=\"shotcut:caption\">镜头 1 · 咖啡馆 &lt;日&gt; &amp; 夜</property>",
        "<property name=\"text\">场景：林家客厅 机位：俯拍</property>",
        "<property name=\"shotcut\">1</property>"}},
  };
  for (const auto& c : cases) {
    const std::string text = write_timeline(c.format, timeline);
    for (const std::string& piece : c.pieces)
      EXPECT_NE(text.find(piece), std::string::npos)
          << timeline_extension(c.format) << " lacks " << piece;
  }
}

TEST(TimelineFormats, CaptionsWhereTheFormatHasTitles) {
  const EditTimeline timeline = sample(25);
  // 2.5 s is 63 frames: 4 and 6 characters share them as 25 and 38.
  const std::string xmeml = write_xmeml(timeline);
  // 63 * 4 / 10 is 25.2, so the first line gets 25 frames and the second the remaining 38, which
  // leaves no gap before the cut.
  EXPECT_NE(xmeml.find("<start>0</start><end>25</end><in>0</in><out>25</out>"), std::string::npos);
  // In and out count within the title itself, so they restart at 0 although it is placed at 25.
  EXPECT_NE(xmeml.find("<start>25</start><end>63</end><in>0</in><out>38</out>"), std::string::npos);
  // The third shot starts at 63 + 75 = 138; its line spans it whole.
  EXPECT_NE(xmeml.find("<start>138</start><end>176</end>"), std::string::npos);

  // FCPXML titles are placed in their clip's own time.
  const std::string fcpxml = write_fcpxml(timeline);
  const auto offsets = all(fcpxml, R"re(<title [^>]*offset="([^"]*)")re");
  const auto durations = all(fcpxml, R"re(<title [^>]*duration="([^"]*)")re");
  // The second title starts 25 frames into its clip, hence 1s; the third starts with its clip, so
  // it is 0s and not 138/25s.
  EXPECT_EQ(offsets, (std::vector<std::string>{"0s", "1s", "0s"}));
  EXPECT_EQ(durations, (std::vector<std::string>{"1s", "38/25s", "38/25s"}));
  // The third shot's title lies inside the third clip, not the second.
  const std::size_t third = fcpxml.find("<video ref=\"r6\"");
  ASSERT_NE(third, std::string::npos);
  EXPECT_NE(fcpxml.find("顾沉：好久不见。", third), std::string::npos);
  // The search begins at the third clip, so finding the first shot's line here would mean its
  // title was put in the wrong clip.
  EXPECT_EQ(fcpxml.find("林晚：你来了。", third), std::string::npos);

  // MLT: text clips on V2, a gap where no one speaks (the second shot, 63 to 138).
  const std::string mlt = write_mlt(timeline);
  const std::size_t v2 = mlt.find("<playlist id=\"playlist1\">");
  ASSERT_NE(v2, std::string::npos);
  // Cut down to this one playlist, so that the picture track's entries are not matched below.
  const std::string track = mlt.substr(v2, mlt.find("</playlist>", v2) - v2);
  // The outs are inclusive, so 25 and 38 frames end at 24 and 37. The blank is 138 - 63 = 75
  // frames; without it the last caption would appear over the second shot.
  EXPECT_EQ(all(track, R"re(<(?:entry|blank) ([^>]*)/>)re"),
            (std::vector<std::string>{"producer=\"caption0\" in=\"0\" out=\"24\"",
                                      "producer=\"caption1\" in=\"0\" out=\"37\"", "length=\"75\"",
                                      "producer=\"caption2\" in=\"0\" out=\"37\""}));
  EXPECT_NE(mlt.find("<property name=\"argument\">旁白：她等了三年。</property>"),
            std::string::npos);
  EXPECT_NE(mlt.find("<property name=\"style\">italic</property>"), std::string::npos);
  // A playlist is shown only when a track refers to it.
  EXPECT_NE(mlt.find("<track producer=\"playlist1\"/>"), std::string::npos);
}

TEST(TimelineFormats, MltCaptionsWrapToTheFrame) {
  // 43 full-width characters do not fit one line of a 1080-wide frame at 51 pixels.
  std::string speech;
  for (int i = 0; i < 40; ++i) speech += "好";
  // The speaker's name and colon add 3 characters to the 40 spoken ones, giving the 43.
  const Storyboard storyboard{"剧", "第1集", {{1, 3, "", "", "林晚：" + speech, ""}}};
  const std::string mlt =
      write_mlt(build_edit_timeline(storyboard, 24, picture_of(Aspect::Vertical, 1080), "/m/"));
  const auto text = all(mlt, R"re(<property name="argument">([^<]*)</property>)re");
  // The wrapped lines share one property, and text[0] below needs it to exist.
  ASSERT_EQ(text.size(), 1u);
  std::vector<std::size_t> lengths;
  std::istringstream lines(text[0]);
  // Decoded first because a line's own size is in bytes, three for each of these characters.
  for (std::string line; std::getline(lines, line);) lengths.push_back(decode_utf8(line).size());
  // 864 / 51 is 16.9, so 16 characters fit, and 43 splits into 16, 16 and 11.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{16, 16, 11}));  // 864 pixels / 51 a line
}

TEST(TimelineFormats, LineBreaksInTheServicesTextStayInsideTheirLines) {
  Storyboard storyboard{"剧\n名", "第1集", {{1, 1, "近\r\n景", "场\n景", "林晚：你\n好", ""}}};
  const EditTimeline timeline =
      build_edit_timeline(storyboard, 24, picture_of(Aspect::Horizontal, 1080), "/m/");
  const std::string edl = write_edl(timeline);
  // Compared whole, since a break let through would start a stray line in a format read line by
  // line. Each break character becomes one space, so the carriage return and newline in the shot
  // type leave two.
  EXPECT_EQ(edl,
            "TITLE: 剧 名 第1集\nFCM: NON-DROP FRAME\n\n"
            "001  AX       V     C        00:00:00:00 00:00:01:00 00:00:00:00 00:00:01:00\n"
            "* FROM CLIP NAME: shot-001.png\n"
            "* LOC: 00:00:00:00 RED     场景：场 景 机位：近  景\n"
            "* COMMENT: 镜头 1 · 场 景\n\n");
  const auto otio = nlohmann::json::parse(write_otio(timeline));
  // JSON escapes a newline inside a string, so OTIO can keep the title's break unchanged.
  EXPECT_EQ(otio["name"], "剧\n名 第1集");
}

}  // namespace
}  // namespace plotloom::exporter
