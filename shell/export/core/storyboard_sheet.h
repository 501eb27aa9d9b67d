// The storyboard sheet: A4 portrait, six shots a page, one row each: the 16:9 first frame on
// the left, the shot's number, duration, camera, scene and dialogue beside it.
#pragma once

#include <string>

#include "geometry.h"

namespace plotloom::exporter {

inline constexpr int kShotsPerPage = 6;

struct SheetFrame {
  Rect header;  // the episode title
  Rect footer;  // the page number
};

struct ShotSlot {
  int page = 0;  // 0-based
  Rect row;      // the whole row, for its rule line
  Rect frame;    // the 16:9 image box
  Rect notes;    // the text beside it
};

SheetFrame sheet_frame();
int sheet_pages(int shots);
ShotSlot shot_slot(int index);

}  // namespace plotloom::exporter

namespace plotloom::exporter {

// A duration as the sheet prints it: whole seconds plain, else one decimal ("2.5 秒").
std::string seconds_text(double seconds);

}  // namespace plotloom::exporter
