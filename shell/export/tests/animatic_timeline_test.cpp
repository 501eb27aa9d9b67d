/*
 * Checks how shot durations and dialogue become the animatic's timeline, its captions and the SRT
 * text. The tests build shots in memory and compare exact milliseconds, so a change in rounding or
 * in the sharing of time shows up here. They go from a single duration through the whole timeline
 * to the captions within a shot and their printed form.
 */
#include "animatic_timeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace plotloom::exporter {
namespace {

// Only the duration and the dialogue vary between cases; the other fields are fixed fillers.
Shot shot(double seconds, std::string dialogue = "") {
  return {1, seconds, "近景", "场景", std::move(dialogue), ""};
}

TEST(AnimaticTimeline, ShotDurationsWithTheirDefault) {
  // Infinity falls back to the default like NaN and negative values, while a huge but finite
  // duration is cut to the longest allowed.
  struct {
    double seconds;
    long ms;
  } cases[] = {
      {3, 3000},
      {2.5, 2500},
      {0.0004, kDefaultShotMs},  // rounds to nothing
      {0, kDefaultShotMs},
      {-2, kDefaultShotMs},
      {std::numeric_limits<double>::quiet_NaN(), kDefaultShotMs},
      {std::numeric_limits<double>::infinity(), kDefaultShotMs},
      {1e9, kLongestShotMs},
  };
  for (const auto& c : cases) EXPECT_EQ(shot_duration_ms(shot(c.seconds)), c.ms) << c.seconds;
}

TEST(AnimaticTimeline, TitleCardThenShotsBackToBack) {
  const Timeline timeline =
      build_timeline({shot(3, "林晚：你来了。"), shot(0), shot(2.5, "（她转身离开）")});
  ASSERT_EQ(timeline.shots.size(), 3u);
  // The second shot has duration 0, so it takes up the default length and pushes the third one
  // back by as much.
  const long expected[][2] = {
      {kTitleCardMs, kTitleCardMs + 3000},
      {kTitleCardMs + 3000, kTitleCardMs + 3000 + kDefaultShotMs},
      {kTitleCardMs + 3000 + kDefaultShotMs, kTitleCardMs + 3000 + kDefaultShotMs + 2500}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(timeline.shots[i].start_ms, expected[i][0]) << i;
    EXPECT_EQ(timeline.shots[i].end_ms, expected[i][1]) << i;
  }
  EXPECT_EQ(timeline.total_ms, expected[2][1]);

  // The pictures tile the whole video: title card, then each shot (with its caption or none).
  ASSERT_EQ(timeline.segments.size(), 4u);
  // Shot -1 marks the title card, which belongs to no shot.
  EXPECT_EQ(timeline.segments[0].shot, -1);
  EXPECT_EQ(timeline.segments[0].start_ms, 0);
  // Each segment must start where the last one ended, so there is no gap or overlap. The title
  // card comes first, hence segment i shows shot i - 1.
  for (std::size_t i = 1; i < timeline.segments.size(); ++i) {
    EXPECT_EQ(timeline.segments[i].start_ms, timeline.segments[i - 1].end_ms) << i;
    EXPECT_EQ(timeline.segments[i].shot, static_cast<int>(i) - 1);
  }
  EXPECT_EQ(timeline.segments.back().end_ms, timeline.total_ms);
  // `caption` is an index into timeline.captions, or -1 for none.
  EXPECT_EQ(timeline.segments[1].caption, 0);
  EXPECT_EQ(timeline.segments[2].caption, -1);
  EXPECT_EQ(timeline.segments[3].caption, -1) << "an action line is not spoken";

  ASSERT_EQ(timeline.captions.size(), 1u);
  EXPECT_EQ(timeline.captions[0].start_ms, kTitleCardMs);
  EXPECT_EQ(timeline.captions[0].end_ms, kTitleCardMs + 3000);
}

TEST(AnimaticTimeline, NoShotsIsTheTitleCardAlone) {
  const Timeline timeline = build_timeline({});
  EXPECT_EQ(timeline.total_ms, kTitleCardMs);
  ASSERT_EQ(timeline.segments.size(), 1u);
}

TEST(AnimaticTimeline, CaptionsMarkTheSpeakerAndShareTheShotByLength) {
  struct Expected {
    const char* line;
    bool narration;
    long start, end;
  };
  // Each case shares out the 3000 ms from 1000 to 4000. The direction in brackets after a speaker
  // is dropped, and lines that give no caption take no time: after the door opens, the one spoken
  // line gets all 3000 ms.
  struct {
    const char* dialogue;
    std::vector<Expected> captions;
  } cases[] = {
      {"林晚（冷笑）：你终于来了", {{"林晚：你终于来了", false, 1000, 4000}}},
      {"旁白：三年前的那个雨夜", {{"旁白：三年前的那个雨夜", true, 1000, 4000}}},
      {"我不会放过你", {}},  // a plain line is set as action
      {"她看着窗外，没有说话：心里很乱。", {}},
      // Two lines: four characters and two, so two thirds and one third of the time.
      {"林晚：一二三四\n\n顾沉：五六",
       {{"林晚：一二三四", false, 1000, 3000}, {"顾沉：五六", false, 3000, 4000}}},
      {"（门开了）\n林晚：谁？", {{"林晚：谁？", false, 1000, 4000}}},
      {"第1场 内景 客厅\n  \n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const std::vector<Caption> captions = shot_captions(c.dialogue, 1000, 4000);
    // Stops here on a wrong count, because the loop indexes both lists.
    ASSERT_EQ(captions.size(), c.captions.size()) << c.dialogue;
    for (std::size_t i = 0; i < captions.size(); ++i) {
      EXPECT_EQ(caption_line(captions[i]), c.captions[i].line) << c.dialogue;
      EXPECT_EQ(captions[i].narration, c.captions[i].narration) << c.dialogue;
      EXPECT_EQ(captions[i].start_ms, c.captions[i].start) << c.dialogue;
      EXPECT_EQ(captions[i].end_ms, c.captions[i].end) << c.dialogue;
    }
  }
}

TEST(AnimaticTimeline, SrtTimesAndText) {
  struct {
    long ms;
    const char* text;
  } times[] = {{0, "00:00:00,000"},
               {2500, "00:00:02,500"},
               {61001, "00:01:01,001"},
               {3600000 + 59 * 60000 + 59999, "01:59:59,999"},
               {-5, "00:00:00,000"}};
  for (const auto& t : times) EXPECT_EQ(srt_time(t.ms), t.text);

  const Timeline timeline =
      build_timeline({shot(1, "（无声）"), shot(2, "林晚：走。\n旁白：她没有回头"),
                      shot(0.001, "甲：一\n乙：二")});
  // The second shot runs from 3000 to 5000 and its lines have 2 and 5 characters, punctuation
  // included: 2000 * 2 / 7 is 571, so the first ends at 3571. The last shot lasts 1 ms, which its
  // first line uses up.
  EXPECT_EQ(srt_text(timeline.captions),
            "1\n00:00:03,000 --> 00:00:03,571\n林晚：走。\n\n"
            "2\n00:00:03,571 --> 00:00:05,000\n旁白：她没有回头\n\n"
            "3\n00:00:05,000 --> 00:00:05,001\n甲：一\n\n")
      << "a line with no time of its own is left out and the numbers stay consecutive";
}

}  // namespace
}  // namespace plotloom::exporter
