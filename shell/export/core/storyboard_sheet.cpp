/*
 * Works out where things go on the storyboard sheet, in points with y growing downwards. Rows
 * share equally the height left between header and footer, and shot_slot derives frame and notes
 * from its row, so changing a constant moves them all together. It also formats durations.
 */
#include "storyboard_sheet.h"

#include <algorithm>
#include <cmath>

namespace plotloom::exporter {
namespace {

constexpr double kMargin = 0.5 * kPointsPerInch;
constexpr double kHeaderHeight = 40;
constexpr double kFooterHeight = 24;
constexpr double kRowPadding = 8;
constexpr double kGutter = 14;

double body_top() { return kMargin + kHeaderHeight; }
double row_height() {
  return (kA4Height - 2 * kMargin - kHeaderHeight - kFooterHeight) / kShotsPerPage;
}

}  // namespace

SheetFrame sheet_frame() {
  const double width = kA4Width - 2 * kMargin;
  return {{kMargin, kMargin, width, kHeaderHeight - 10},
          {kMargin, kA4Height - kMargin - kFooterHeight + 8, width, kFooterHeight - 8}};
}

// Rounds up: 7 shots give (7 + 5) / 6 = 2 pages.
int sheet_pages(int shots) { return shots <= 0 ? 0 : (shots + kShotsPerPage - 1) / kShotsPerPage; }

// `index` counts from 0 over the whole sheet and must not be negative: 7 is the second row of page
// 1.
ShotSlot shot_slot(int index) {
  const int page = index / kShotsPerPage;
  const double height = row_height();
  const Rect row{kMargin, body_top() + (index % kShotsPerPage) * height, kA4Width - 2 * kMargin,
                 height};
  const double frame_height = height - 2 * kRowPadding;
  const Rect frame{row.x, row.y + kRowPadding, frame_height * 16 / 9, frame_height};
  const Rect notes{frame.right() + kGutter, frame.y, row.right() - frame.right() - kGutter,
                   frame_height};
  return {page, row, frame, notes};
}

}  // namespace plotloom::exporter

namespace plotloom::exporter {

std::string seconds_text(double seconds) {
  // Rounding to whole tenths first lets them carry, so 2.96 prints as "3 秒". Negative durations
  // print as 0.
  const long tenths = std::lround(std::max(0.0, seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += std::to_string(tenths % 10);
  }
  return text + " 秒";
}

}  // namespace plotloom::exporter
