/*
 * Lays the shots end to end after a title card and divides each shot's time among its spoken
 * lines. build_timeline carries a running time through the shots, taking each length from
 * shot_duration_ms and the timed lines from shot_captions, and adds the segments to be pictured.
 * srt_text numbers such captions for the subtitle file.
 */
#include "animatic_timeline.h"

#include <cmath>
#include <cstdio>

#include "screenplay.h"
#include "script_lines.h"
#include "text.h"

namespace plotloom::exporter {

long shot_duration_ms(const Shot& shot) {
  if (!std::isfinite(shot.duration_sec) || shot.duration_sec <= 0) return kDefaultShotMs;
  const double ms = std::round(shot.duration_sec * 1000);
  // A tiny positive duration rounds to 0 and counts as unusable: 0.0004 s becomes 3000 ms.
  if (ms < 1) return kDefaultShotMs;
  // Compared as a double before the cast, since a huge value might not fit in a long.
  return ms > kLongestShotMs ? kLongestShotMs : static_cast<long>(ms);
}

std::vector<Caption> shot_captions(const std::string& dialogue, long start_ms, long end_ms) {
  std::vector<Caption> captions;
  std::vector<std::size_t> weights;
  std::size_t total = 0;
  for (const ScriptLine& line : classify_screenplay(dialogue)) {
    Caption caption;
    if (line.kind == LineKind::Dialogue) {
      caption.speaker = split_speaker(line.speaker).name;
    } else if (line.kind == LineKind::Narration) {
      caption.speaker = kNarrator;
      caption.narration = true;
    } else {
      continue;  // action, as the screenplay exports set plain lines too, is not spoken
    }
    caption.text = single_line(line.text);
    if (caption.text.empty()) continue;
    weights.push_back(decode_utf8(caption.text).size());
    total += weights.back();
    captions.push_back(std::move(caption));
  }
  // Each line gets the share of the shot its length asks for; the last ends with the shot.
  std::size_t done = 0;
  // Both ends come from the running sum, not from added-up rounded lengths, so each caption starts
  // exactly where the one before ended. Weights 1 and 2 over 0 to 1000 ms give 0 to 333 and 333 to
  // 1000.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    captions[i].start_ms =
        start_ms + static_cast<long>(std::llround(double(end_ms - start_ms) * done / total));
    done += weights[i];
    captions[i].end_ms =
        start_ms + static_cast<long>(std::llround(double(end_ms - start_ms) * done / total));
  }
  return captions;
}

Timeline build_timeline(const std::vector<Shot>& shots) {
  Timeline timeline;
  timeline.segments.push_back({0, kTitleCardMs, -1, -1});
  long at = kTitleCardMs;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const long end = at + shot_duration_ms(shots[i]);
    timeline.shots.push_back({at, end});
    const int shot = static_cast<int>(i);
    std::vector<Caption> captions = shot_captions(shots[i].dialogue, at, end);
    // A shot without spoken lines still needs one segment, or the segments would leave a gap.
    if (captions.empty()) timeline.segments.push_back({at, end, shot, -1});
    for (Caption& caption : captions) {
      // A line too short for a millisecond of its own shows in the .srt only.
      if (caption.end_ms > caption.start_ms)
        timeline.segments.push_back(
            {caption.start_ms, caption.end_ms, shot, static_cast<int>(timeline.captions.size())});
      // Must follow the segment, whose caption index is the list's size before this push.
      timeline.captions.push_back(std::move(caption));
    }
    at = end;
  }
  timeline.total_ms = at;
  return timeline;
}

std::string caption_line(const Caption& caption) { return caption.speaker + "：" + caption.text; }

std::string srt_time(long ms) {
  if (ms < 0) ms = 0;
  char text[32];
  // Minutes and seconds wrap at 60 but hours do not: 3723456 ms is 1 h, 62 % 60 = 2 min, 3 s and
  // 456 ms.
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld,%03ld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

std::string srt_text(const std::vector<Caption>& captions) {
  std::string out;
  int number = 0;
  for (const Caption& caption : captions) {
    // A skipped caption takes no number, so the numbering stays consecutive.
    if (caption.end_ms <= caption.start_ms) continue;
    out += std::to_string(++number) + "\n" + srt_time(caption.start_ms) + " --> " +
           srt_time(caption.end_ms) + "\n" + caption_line(caption) + "\n\n";
  }
  return out;
}

}  // namespace plotloom::exporter
