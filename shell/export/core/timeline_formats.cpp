/*
 * Looks up a format by name, then picks the file ending and the writer for it; a writer returns
 * its whole document as one string. Names must match exactly, case included, and an unknown name
 * gives nullopt, not a default format.
 */
#include "timeline_formats.h"

namespace plotloom::exporter {

std::optional<TimelineFormat> parse_timeline_format(const std::string& name) {
  if (name == "xmeml") return TimelineFormat::Xmeml;
  if (name == "fcpxml") return TimelineFormat::Fcpxml;
  if (name == "otio") return TimelineFormat::Otio;
  if (name == "edl") return TimelineFormat::Edl;
  if (name == "mlt") return TimelineFormat::Mlt;
  return std::nullopt;
}

const char* timeline_extension(TimelineFormat format) {
  switch (format) {
    case TimelineFormat::Xmeml:
      return ".xml";
    case TimelineFormat::Fcpxml:
      return ".fcpxml";
    case TimelineFormat::Otio:
      return ".otio";
    case TimelineFormat::Edl:
      return ".edl";
    case TimelineFormat::Mlt:
      return ".mlt";
  }
  return "";
}

std::string write_timeline(TimelineFormat format, const EditTimeline& timeline) {
  switch (format) {
    case TimelineFormat::Xmeml:
      return write_xmeml(timeline);
    case TimelineFormat::Fcpxml:
      return write_fcpxml(timeline);
    case TimelineFormat::Otio:
      return write_otio(timeline);
    case TimelineFormat::Edl:
      return write_edl(timeline);
    case TimelineFormat::Mlt:
      return write_mlt(timeline);
  }
  return "";
}

std::string fcpxml_time(long frames, int fps) {
  // Only a whole number of seconds is shortened: 48 frames at 24 give "2s", while 36 stay
  // "36/24s", not cut down to 3/2. `fps` must not be zero, as the remainder divides by it.
  if (frames % fps == 0) return std::to_string(frames / fps) + "s";
  return std::to_string(frames) + "/" + std::to_string(fps) + "s";
}

}  // namespace plotloom::exporter
