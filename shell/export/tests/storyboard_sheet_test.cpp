/*
 * Checks the arithmetic of the storyboard page without drawing anything: where each shot's slot
 * lies, how many pages a number of shots takes, how a duration is worded, and how a picture is
 * fitted into a box.
 */
#include "storyboard_sheet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotloom::exporter {
namespace {

// Shared edges count as inside, and the 1e-9 absorbs floating-point rounding.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 1e-9 && inner.y >= outer.y - 1e-9 &&
         inner.right() <= outer.right() + 1e-9 && inner.bottom() <= outer.bottom() + 1e-9;
}

TEST(StoryboardSheet, SixShotsAPageInRowsBetweenHeaderAndFooter) {
  const SheetFrame frame = sheet_frame();
  const Rect page{0, 0, kA4Width, kA4Height};
  // Two pages' worth of shots, so that the step from one page to the next is covered.
  for (int i = 0; i < 2 * kShotsPerPage; ++i) {
    const ShotSlot slot = shot_slot(i);
    EXPECT_EQ(slot.page, i / kShotsPerPage);
    EXPECT_TRUE(inside(slot.row, page)) << i;
    EXPECT_GE(slot.row.y, frame.header.bottom()) << i;
    EXPECT_LE(slot.row.bottom(), frame.footer.y) << i;
    EXPECT_TRUE(inside(slot.frame, slot.row)) << i;
    EXPECT_TRUE(inside(slot.notes, slot.row)) << i;
    EXPECT_LE(slot.frame.right(), slot.notes.x) << "frame and notes overlap in " << i;
    EXPECT_NEAR(slot.frame.width / slot.frame.height, 16.0 / 9.0, 1e-9);
    EXPECT_GT(slot.notes.width, slot.frame.width) << "room for the notes";
    // The first row of a page has no row above it to clear.
    if (i % kShotsPerPage > 0) {
      EXPECT_GE(slot.row.y, shot_slot(i - 1).row.bottom() - 1e-9);
    }
  }
  EXPECT_EQ(shot_slot(kShotsPerPage).row.y, shot_slot(0).row.y);
}

TEST(StoryboardSheet, PagesAndDurations) {
  EXPECT_EQ(sheet_pages(0), 0);
  EXPECT_EQ(sheet_pages(1), 1);
  EXPECT_EQ(sheet_pages(6), 1);
  EXPECT_EQ(sheet_pages(7), 2);
  EXPECT_EQ(sheet_pages(60), 10);
  EXPECT_EQ(seconds_text(3), "3 秒");
  EXPECT_EQ(seconds_text(2.5), "2.5 秒");
  EXPECT_EQ(seconds_text(2.04), "2 秒");
  EXPECT_EQ(seconds_text(-1), "0 秒");
}

// In the 160 by 90 box, 3:4 is limited by height, giving 90 * 3 / 4 = 67.5 wide, and 32:9 by
// width, giving 160 * 9 / 32 = 45 high.
TEST(Geometry, FitInsideKeepsProportionsAndCentres) {
  const Rect box{10, 20, 160, 90};
  const Rect tall = fit_inside(3, 4, box);
  EXPECT_DOUBLE_EQ(tall.height, 90);
  EXPECT_DOUBLE_EQ(tall.width, 67.5);
  EXPECT_DOUBLE_EQ(tall.x, 10 + (160 - 67.5) / 2);
  const Rect wide = fit_inside(32, 9, box);
  EXPECT_DOUBLE_EQ(wide.width, 160);
  EXPECT_DOUBLE_EQ(wide.y, 20 + (90 - 45) / 2.0);
  // A picture without width has no proportions to keep, so the result takes the width of the box.
  const Rect none = fit_inside(0, 5, box);
  EXPECT_DOUBLE_EQ(none.width, box.width);
}

}  // namespace
}  // namespace plotloom::exporter
