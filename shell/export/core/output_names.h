// The names an export is written under when no -o names one: the drama's title and the
// episode number, made safe as a single file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plotloom::exporter {

// `text` as one file name: path separators, control and shell- or Windows-awkward characters
// become "_", outer spaces and dots are dropped, a leading "-" (it would read as an option) is
// replaced, and it is cut to at most `max_bytes` bytes of whole UTF-8 characters. Empty when
// nothing usable is left.
std::string safe_file_name(std::string_view text, std::size_t max_bytes = 120);

// TITLE-epN-WHAT.EXT (TITLE-WHAT.EXT without an episode); the drama id stands in for a title
// that leaves no usable name.
std::string default_output_name(std::string_view title, std::string_view drama,
                                std::optional<int> episode, std::string_view what,
                                std::string_view extension);

// A file beside `path` with the same name and another extension: cut.mp4 → cut.srt.
std::string sibling_path(const std::string& path, std::string_view extension);

// The subtitle file beside an animatic: its name with .srt in place of .mp4.
inline std::string srt_path(const std::string& video_path) {
  return sibling_path(video_path, ".srt");
}

}  // namespace plotloom::exporter
