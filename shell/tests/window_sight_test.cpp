#include "window_sight.h"

#include <gtest/gtest.h>

namespace plotloom {
namespace {

TEST(WindowSight, SeenOnlyWhenMappedNotIconifiedAndNotFullyCovered) {
  struct Case {
    WindowSight sight;
    bool seen;
  };
  const Case cases[] = {
      {{true, false, false}, true}, {{false, false, false}, false},  // hidden or withdrawn
      {{true, true, false}, false},  // minimised (a window manager may keep it mapped)
      {{true, false, true}, false},  // covered by other windows
      {{false, true, true}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_seen(c.sight), c.seen)
        << "mapped=" << c.sight.mapped << " iconified=" << c.sight.iconified
        << " covered=" << c.sight.fully_covered;
  }
}

TEST(WindowSight, ThePageHearsOfChangesOnlyAndAgainAfterALoad) {
  const WindowSight shown{true, false, false};
  const WindowSight minimised{true, true, false};
  const WindowSight covered{true, false, true};
  WindowSightReporter reporter;
  EXPECT_EQ(reporter.report(shown), std::nullopt);  // a page starts out as seen
  EXPECT_EQ(reporter.report(minimised), window_sight_script(false));
  EXPECT_EQ(reporter.report(covered), std::nullopt);  // still unseen: nothing new to say
  EXPECT_EQ(reporter.report(shown), window_sight_script(true));

  reporter.report(covered);
  reporter.page_loaded();  // the new page was never told it is covered
  EXPECT_EQ(reporter.report(covered), window_sight_script(false));
}

TEST(WindowSight, TheScriptDispatchesTheEventWithItsAnswer) {
  EXPECT_EQ(window_sight_script(false),
            "window.dispatchEvent(new CustomEvent(\"windowsight\", { detail: { seen: false } }));");
  EXPECT_NE(window_sight_script(true).find("seen: true"), std::string::npos);
}

}  // namespace
}  // namespace plotloom
