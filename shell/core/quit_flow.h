// Closing the window and quitting the program share one path: the window may go at once,
// but the program ends only once the page has stored what the person typed (it answers
// when its pending save has been answered), or once a bounded wait has passed, the page's
// draft then kept on disk for the next start.
#pragma once

#include <chrono>

namespace plotloom {

// Long enough for a save over a slow connection, short enough that a session logout or a
// shutdown does not wait on the program.
inline constexpr std::chrono::milliseconds kQuitWaitLimit{4000};

class QuitFlow {
 public:
  using Clock = std::chrono::steady_clock;

  // What the window's glue does next.
  enum class Step {
    AskPage,  // hide the window, ask the page to flush, check again at `deadline()`
    Wait,     // the page was asked already: keep waiting
    End,      // end the program now
  };

  // How a request came: a second signal means the person insists on ending.
  enum class Source { Window, Signal };

  explicit QuitFlow(std::chrono::milliseconds limit = kQuitWaitLimit) : limit_(limit) {}

  // A close request, Ctrl+W, Ctrl+Q, a menu item or SIGTERM/SIGINT.
  Step request(Clock::time_point now, Source source);
  // The page answered that its pending save is done (or that it has none).
  Step page_answered();
  // The timer the glue set for `deadline()` fired (or any later check).
  Step check(Clock::time_point now);

  bool ending() const { return phase_ != Phase::Running; }
  Clock::time_point deadline() const { return deadline_; }
  std::chrono::milliseconds limit() const { return limit_; }

 private:
  enum class Phase { Running, Waiting, Ended };

  Step end();

  std::chrono::milliseconds limit_;
  Phase phase_ = Phase::Running;
  Source first_source_ = Source::Window;
  Clock::time_point deadline_{};
};

}  // namespace plotloom
