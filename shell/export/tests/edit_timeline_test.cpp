/*
 * Checks how a storyboard becomes an edit timeline measured in whole frames, and the text helpers
 * that print such a timeline. Two small builders make shots and a board, build_edit_timeline lays
 * them out, and the tests compare clip starts, lengths, names and captions with hand-worked
 * figures. shot_frames sets the length of a shot, so the drift test sums it again to get the
 * expected starts. Captions follow the same frames into milliseconds and then into SRT text. The
 * last tests cover timecode, URL and XML escaping, and the choice of picture shape.
 */
#include "edit_timeline.h"

#include <gtest/gtest.h>

#include <limits>

#include "aspect.h"
#include "text.h"

namespace plotloom::exporter {
namespace {

// Dialogue comes before scene in the parameters, but the Shot is filled with scene first, so the
// two moves are in the opposite order to the signature. Passing "" as the last argument gives a
// shot without a scene.
Shot shot(int number, double seconds, std::string dialogue = "", std::string scene = "咖啡馆") {
  return {number, seconds, "近景", std::move(scene), std::move(dialogue), ""};
}

Storyboard board(std::vector<Shot> shots) {
  return {"重生之复仇千金", "第1集 重生", std::move(shots)};
}

// Seconds times fps, rounded to the nearest frame: 2.5 s at 25 fps is 62.5 and gives 63, 2.02 s at
// 30 fps is 60.6 and gives 61. Zero, negative and NaN durations fall back to 3 s, which is 72
// frames at 24 fps, and a huge one is capped at 600 s.
TEST(EditTimeline, ShotLengthsInWholeFramesWithTheAnimaticsDefault) {
  struct {
    double seconds;
    int fps;
    long frames;
  } cases[] = {
      {3, 24, 72},         {2.5, 24, 60},
      {2.5, 25, 63},   // 62.5 rounds up
      {1.04, 25, 26},  // 26 frames exactly, though 1.04 is not exact in binary
      {2.02, 30, 61},  // 60.6
      {0.01, 24, 1},   // never shorter than a frame
      {0, 30, 90},     // no duration: 3 s
      {-1, 25, 75},        {std::numeric_limits<double>::quiet_NaN(), 24, 72},
      {1e9, 24, 600 * 24},  // cut as the animatic cuts it
  };
  for (const auto& c : cases)
    EXPECT_EQ(shot_frames(shot(1, c.seconds), c.fps), c.frames) << c.seconds << " s at " << c.fps;
}

TEST(EditTimeline, ClipsBackToBackNamedByShotAndScene) {
  // Shot 2 has no duration, so it takes 72 frames and shot 7 starts at 60 + 72 = 132. The media
  // file is numbered by position, not by shot number: shot 7 is third and gets shot-003.png. An
  // empty scene also drops the separator from the name, and a line feed inside a scene turns into
  // a space.
  const EditTimeline timeline =
      build_edit_timeline(board({shot(1, 2.5), shot(2, 0, "", ""), shot(7, 1.5, "", "林家\n客厅")}),
                          24, picture_of(Aspect::Vertical, 1080), "/m/");
  // Fatal on a wrong count, because the loop below indexes three clips.
  ASSERT_EQ(timeline.clips.size(), 3u);
  const struct {
    long start, frames;
    const char* name;
    const char* media;
  } expected[] = {{0, 60, "镜头 1 · 咖啡馆", "shot-001.png"},
                  {60, 72, "镜头 2", "shot-002.png"},
                  {132, 36, "镜头 7 · 林家 客厅", "shot-003.png"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(timeline.clips[i].start, expected[i].start) << i;
    EXPECT_EQ(timeline.clips[i].frames, expected[i].frames) << i;
    EXPECT_EQ(timeline.clips[i].name, expected[i].name) << i;
    EXPECT_EQ(timeline.clips[i].media, expected[i].media) << i;
  }
  EXPECT_EQ(timeline.frames, 168);
  // The 1080 passed to picture_of is the short side, so a vertical picture is 1080 wide and 1920
  // high.
  EXPECT_EQ(timeline.size.width, 1080);
  EXPECT_EQ(timeline.size.height, 1920);
  EXPECT_EQ(timeline.name, "重生之复仇千金 第1集 重生");
}

TEST(EditTimeline, NoDriftOverSixtyShots) {
  // 2.7 s is 64.8 frames at 24 fps and 80.99999… frames in binary at 30: each shot is rounded
  // once, and every start is the sum of whole frames before it.
  std::vector<Shot> shots;
  // Odd shots last 2.7 s and even ones 1.3 s, so a pair is 4 s and sixty shots make 120 s.
  for (int i = 1; i <= 60; ++i) shots.push_back(shot(i, i % 2 ? 2.7 : 1.3));
  for (const int fps : {24, 25, 30}) {
    const EditTimeline timeline =
        build_edit_timeline(board(shots), fps, picture_of(Aspect::Horizontal, 1080), "/m/");
    long at = 0;
    for (const EditClip& clip : timeline.clips) {
      EXPECT_EQ(clip.start, at) << fps;
      // Shot numbers run from 1 in board order here, so number minus one is the index of the
      // source shot.
      at += shot_frames(shots[static_cast<std::size_t>(clip.shot_number - 1)], fps);
    }
    EXPECT_EQ(timeline.frames, at);
    // 30 × 2.7 s + 30 × 1.3 s = 120 s, within one frame per shot of rounding.
    EXPECT_NEAR(double(timeline.frames) / fps, 120.0, 60.0 / fps) << fps;
  }
  const EditTimeline at30 =
      build_edit_timeline(board(shots), 30, picture_of(Aspect::Horizontal, 1080), "/m/");
  EXPECT_EQ(at30.frames, 3600);  // 81 + 39 frames a pair, exactly
  // 3600 frames at 30 fps are exactly 120 s, which leaves the frame field at 00.
  EXPECT_EQ(timecode(at30.frames, 30), "00:02:00:00");
}

TEST(EditTimeline, SpokenLinesShareTheirShotsFrames) {
  // Bracketed lines are not spoken: the third line of shot 1 and the whole of shot 2 give no
  // caption, which leaves two.
  const EditTimeline timeline =
      build_edit_timeline(board({shot(1, 3, "林晚：你来了。\n旁白：她等了三年。\n（林晚转身）"),
                                 shot(2, 2, "（无声）")}),
                          25, picture_of(Aspect::Vertical, 1080), "/m/");
  ASSERT_EQ(timeline.captions.size(), 2u);
  const EditCaption& first = timeline.captions[0];
  const EditCaption& second = timeline.captions[1];
  // The speaker is stored apart from the words, and caption_line joins them again with a
  // full-width colon.
  EXPECT_EQ(caption_line(first.spoken), "林晚：你来了。");
  EXPECT_EQ(caption_line(second.spoken), "旁白：她等了三年。");
  EXPECT_TRUE(second.spoken.narration);
  // 4 and 6 characters share 75 frames: 30 and 45.
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.end, 30);
  // The end of a caption is exclusive and equals the start of the next, so there is neither a gap
  // nor an overlap: 75 × 4/10 = 30.
  EXPECT_EQ(second.start, 30);
  EXPECT_EQ(second.end, 75);
  // The .srt's times come from the same frames.
  const std::vector<Caption> ms = captions_in_ms(timeline);
  // 30 frames at 25 fps are 1.2 s.
  EXPECT_EQ(ms[0].end_ms, 1200);
  EXPECT_EQ(ms[1].start_ms, 1200);
  EXPECT_EQ(ms[1].end_ms, 3000);
  EXPECT_EQ(srt_text(ms),
            "1\n00:00:00,000 --> 00:00:01,200\n林晚：你来了。\n\n"
            "2\n00:00:01,200 --> 00:00:03,000\n旁白：她等了三年。\n\n");
}

// The frame count is divided plainly: 107892 / 30 is 3596 s with 12 frames over, hence
// 00:59:56:12. Negative counts read as zero.
TEST(EditTimeline, NonDropFrameTimecode) {
  struct {
    long frames;
    int fps;
    const char* text;
  } cases[] = {
      {0, 24, "00:00:00:00"},      {23, 24, "00:00:00:23"},    {24, 24, "00:00:01:00"},
      {1800, 30, "00:01:00:00"},  // drop-frame would skip to :02
      {107892, 30, "00:59:56:12"}, {90000, 25, "01:00:00:00"}, {-5, 25, "00:00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(timecode(c.frames, c.fps), c.text) << c.frames;
}

// In URLs, the UTF-8 bytes of non-ASCII text, spaces and reserved marks are percent-encoded, while
// slashes stay as separators. A literal percent sign becomes %25, so it can't be taken for the
// start of an escape.
TEST(EditTimeline, FileUrlsAndXmlTextEscaped) {
  struct {
    const char* path;
    const char* url;
  } urls[] = {
      {"/tmp/cut_media/shot-001.png", "file:///tmp/cut_media/shot-001.png"},
      {"/home/林晚/剪辑 1/a.png", "file:///home/%E6%9E%97%E6%99%9A/%E5%89%AA%E8%BE%91%201/a.png"},
      {"/x/100%#?&;.png", "file:///x/100%25%23%3F%26%3B.png"},
  };
  for (const auto& c : urls) EXPECT_EQ(file_url(c.path), c.url) << c.path;

  // The space after \x1f in the second row also ends the hex escape; without it the b would be
  // read as another hex digit. That space and the tab survive, and the two control characters go.
  struct {
    const char* text;
    const char* xml;
  } texts[] = {
      {"林晚：<你> & \"他\" 'x'", "林晚：&lt;你&gt; &amp; &quot;他&quot; &apos;x&apos;"},
      {"a\x01\x1f b\tc", "a b\tc"},  // no control characters in XML 1.0
  };
  for (const auto& c : texts) EXPECT_EQ(xml_escaped(c.text), c.xml) << c.text;
}

// A missing, empty or non-text ratio falls back to vertical, but a ratio that is text and not
// supported gives nullopt, so a stored 1:1 is not silently turned into 9:16.
TEST(Aspect, FromTheCommandLineAndTheAccount) {
  EXPECT_EQ(parse_aspect("9:16"), Aspect::Vertical);
  EXPECT_EQ(parse_aspect("16:9"), Aspect::Horizontal);
  EXPECT_EQ(parse_aspect("1:1"), std::nullopt);
  using nlohmann::json;
  struct {
    json answer;
    std::optional<Aspect> aspect;
  } cases[] = {
      {{{"ok", true}, {"settings", {{"video", {{"ratio", "16:9"}}}}}}, Aspect::Horizontal},
      {{{"ok", true}, {"settings", {{"video", {{"ratio", "9:16"}}}}}}, Aspect::Vertical},
      // Nothing stored reads as the dialog shows it: 9:16.
      {{{"ok", true}}, Aspect::Vertical},
      {{{"ok", true}, {"settings", {{"video", {{"ratio", ""}}}}}}, Aspect::Vertical},
      {{{"ok", true}, {"settings", {{"video", {{"ratio", 16}}}}}}, Aspect::Vertical},
      {{{"ok", true}, {"settings", "x"}}, Aspect::Vertical},
      {{{"ok", true}, {"settings", {{"video", {{"ratio", "1:1"}}}}}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(account_aspect(c.answer), c.aspect) << c.answer.dump();
  EXPECT_EQ(picture_of(Aspect::Vertical, 720).width, 720);
  EXPECT_EQ(picture_of(Aspect::Vertical, 720).height, 1280);
  EXPECT_EQ(picture_of(Aspect::Horizontal, 1080).width, 1920);
}

}  // namespace
}  // namespace plotloom::exporter
