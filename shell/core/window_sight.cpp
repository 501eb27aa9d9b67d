/*
 * Turns window reports into scripts for the page and stays silent while the answer is unchanged,
 * because the reporter remembers what the page was last told.
 */
#include "window_sight.h"

namespace plotloom {

bool window_seen(const WindowSight& sight) {
  return sight.mapped && !sight.iconified && !sight.fully_covered;
}

std::string window_sight_script(bool seen) {
  return std::string("window.dispatchEvent(new CustomEvent(\"") + kWindowSightEvent +
         "\", { detail: { seen: " + (seen ? "true" : "false") + " } }));";
}

std::optional<std::string> WindowSightReporter::report(const WindowSight& sight) {
  const bool seen = window_seen(sight);
  if (seen == page_told_seen_) return std::nullopt;
  page_told_seen_ = seen;
  return window_sight_script(seen);
}

// After a load while the window is unseen, the next report yields a script again.
void WindowSightReporter::page_loaded() { page_told_seen_ = true; }

}  // namespace plotloom
