// The web process's memory watch as the engine receives it.
#include "engine_memory.h"

#include <gtest/gtest.h>

namespace plotloom::gtk {
namespace {

struct Case {
  const char* what;
  EngineMemoryWatch watch;
};

// Each threshold lands at its figure, whichever side of the engine's defaults (a third and a
// half of the scale) it falls: the engine refuses a threshold on the wrong side of the other.
TEST(EngineMemory, EachThresholdLandsAtItsFigure) {
  const Case cases[] = {
      {"the window's own", kEngineMemoryWatch},
      {"both below the default conservative", {100, 200, 1024, 5.0}},
      {"both above the default strict", {600, 900, 1024, 60.0}},
      {"either side of the defaults", {50, 950, 1000, 1.0}},
  };
  for (const Case& c : cases) {
    WebKitMemoryPressureSettings* settings = memory_pressure_settings(c.watch);
    const double scale = webkit_memory_pressure_settings_get_memory_limit(settings);
    EXPECT_EQ(scale, c.watch.scale_mib) << c.what;
    EXPECT_NEAR(webkit_memory_pressure_settings_get_conservative_threshold(settings) * scale,
                c.watch.conservative_mib, 0.5)
        << c.what;
    EXPECT_NEAR(webkit_memory_pressure_settings_get_strict_threshold(settings) * scale,
                c.watch.strict_mib, 0.5)
        << c.what;
    // No process is ever killed for its memory.
    EXPECT_EQ(webkit_memory_pressure_settings_get_kill_threshold(settings), 0.0) << c.what;
    EXPECT_EQ(webkit_memory_pressure_settings_get_poll_interval(settings), c.watch.poll_seconds)
        << c.what;
    webkit_memory_pressure_settings_free(settings);
  }
}

}  // namespace
}  // namespace plotloom::gtk
