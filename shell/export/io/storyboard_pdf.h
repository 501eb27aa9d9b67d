// The storyboard as a PDF contact sheet (layout in storyboard_sheet.h): the episode's title
// and page numbers on every page, each shot's first frame or a placeholder box.
#pragma once

#include <string>
#include <vector>

#include "drama_reader.h"
#include "images.h"
#include "outcome.h"

namespace plotloom::exporter {

// Pixels drawn per point of frame box: enough for print without bloating the file.
inline constexpr double kFramePixelsPerPoint = 3.0;

Outcome<std::string> storyboard_pdf(const Storyboard& storyboard,
                                    const std::vector<ShotFrame>& frames);

}  // namespace plotloom::exporter
