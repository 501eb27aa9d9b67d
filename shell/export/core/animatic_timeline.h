// The animatic's timeline: a title card, then every shot for its duration, each shot's spoken
// lines as captions sharing the shot's time by their length; and the .srt text of those
// captions. Times are whole milliseconds from the start of the video.
#pragma once

#include <string>
#include <vector>

#include "drama_reader.h"

namespace plotloom::exporter {

// A shot the service gives no usable duration plays this long.
inline constexpr long kDefaultShotMs = 3000;
// Longer durations are taken as a mistake and cut to this.
inline constexpr long kLongestShotMs = 10 * 60 * 1000;
inline constexpr long kTitleCardMs = 2000;

struct Caption {
  long start_ms = 0;
  long end_ms = 0;
  std::string speaker;  // the speaker's name, or kNarrator for narration
  std::string text;
  bool narration = false;
};

struct ShotSpan {
  long start_ms = 0;
  long end_ms = 0;
};

// One still picture of the video: the title card (shot -1), or a shot with one of its
// captions or none (caption -1).
struct Segment {
  long start_ms = 0;
  long end_ms = 0;
  int shot = -1;
  int caption = -1;
};

struct Timeline {
  std::vector<ShotSpan> shots;  // one per shot, in order
  std::vector<Caption> captions;
  std::vector<Segment> segments;  // tile [0, total_ms) without gaps
  long total_ms = 0;
};

long shot_duration_ms(const Shot& shot);

// The captions of one shot's dialogue text, timed within [start_ms, end_ms): its dialogue and
// narration lines; action, scene and plain lines are not spoken.
std::vector<Caption> shot_captions(const std::string& dialogue, long start_ms, long end_ms);

Timeline build_timeline(const std::vector<Shot>& shots);

// A caption as one line of subtitle text: 林晚：… or 旁白：…
std::string caption_line(const Caption& caption);

// 01:02:03,456
std::string srt_time(long ms);
std::string srt_text(const std::vector<Caption>& captions);

}  // namespace plotloom::exporter
