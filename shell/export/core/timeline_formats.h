// An edit timeline as the files editors open: Final Cut Pro 7 XML (xmeml 4, read by Premiere),
// FCPXML 1.10 (Final Cut Pro, DaVinci Resolve), OpenTimelineIO JSON (Resolve, Kdenlive),
// a CMX3600 EDL (every editor) and MLT XML (Shotcut). Pure text; the stills they name are
// written beside them by the caller.
#pragma once

#include <optional>
#include <string>

#include "edit_timeline.h"

namespace plotloom::exporter {

enum class TimelineFormat { Xmeml, Fcpxml, Otio, Edl, Mlt };

std::optional<TimelineFormat> parse_timeline_format(const std::string& name);
// The usual file ending of each: .xml, .fcpxml, .otio, .edl, .mlt
const char* timeline_extension(TimelineFormat format);

std::string write_xmeml(const EditTimeline& timeline);
std::string write_fcpxml(const EditTimeline& timeline);
std::string write_otio(const EditTimeline& timeline);
std::string write_edl(const EditTimeline& timeline);
std::string write_mlt(const EditTimeline& timeline);

std::string write_timeline(TimelineFormat format, const EditTimeline& timeline);

// A time of `frames` at `fps` as FCPXML writes it: "0s", "3s" or "75/24s".
std::string fcpxml_time(long frames, int fps);

}  // namespace plotloom::exporter
