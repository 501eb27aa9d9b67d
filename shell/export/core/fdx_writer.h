// Final Draft's XML screenplay (.fdx), which Final Draft and the tools that read its files
// open: a title page from the drama's title and logline, and every line as a paragraph of its
// element's type; each episode starts with its heading as a New Act paragraph, on a new page.
#pragma once

#include <string>

#include "screenplay.h"

namespace plotloom::exporter {

std::string write_fdx(const Screenplay& screenplay);

// The paragraph type of an episode's heading, which readers take back as an episode's start.
inline constexpr const char* kFdxEpisodeType = "New Act";

}  // namespace plotloom::exporter
