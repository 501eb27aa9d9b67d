// Whether anyone can see the window, and what the page is told about it. An animation that
// nobody sees still costs a frame's work at the display's rate; the page pauses its endless
// ones while the window is unseen.
#pragma once

#include <optional>
#include <string>

namespace plotloom {

// What the windowing system last reported about the main window.
struct WindowSight {
  bool mapped = false;         // on the screen: not hidden or withdrawn
  bool iconified = false;      // minimised
  bool fully_covered = false;  // other windows cover all of it (where the system says so)
};

bool window_seen(const WindowSight& sight);

// The name of the event the page receives on its `window` when the window's sight changes;
// its `detail.seen` tells which way.
inline constexpr char kWindowSightEvent[] = "windowsight";

// The script that tells the page.
std::string window_sight_script(bool seen);

// Tells the page changes only, and everything again to a page that was loaded afresh.
class WindowSightReporter {
 public:
  // The script to run in the page for this report, when the page does not know it yet.
  std::optional<std::string> report(const WindowSight& sight);
  // A new page was loaded: it knows nothing yet (it starts out as seen).
  void page_loaded();

 private:
  bool page_told_seen_ = true;
};

}  // namespace plotloom
