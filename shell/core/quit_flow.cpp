#include "quit_flow.h"

namespace plotloom {

QuitFlow::Step QuitFlow::end() {
  phase_ = Phase::Ended;
  return Step::End;
}

QuitFlow::Step QuitFlow::request(Clock::time_point now, Source source) {
  switch (phase_) {
    case Phase::Running:
      phase_ = Phase::Waiting;
      first_source_ = source;
      deadline_ = now + limit_;
      return Step::AskPage;
    case Phase::Waiting:
      // Ctrl+C pressed twice in a terminal ends at once; another click on close waits on.
      if (source == Source::Signal && first_source_ == Source::Signal) return end();
      return check(now);
    case Phase::Ended:
      return Step::End;
  }
  return Step::End;
}

QuitFlow::Step QuitFlow::page_answered() {
  if (phase_ == Phase::Running) return Step::Wait;  // an answer nobody asked for
  return end();
}

QuitFlow::Step QuitFlow::check(Clock::time_point now) {
  switch (phase_) {
    case Phase::Running:
      return Step::Wait;
    case Phase::Waiting:
      return now >= deadline_ ? end() : Step::Wait;
    case Phase::Ended:
      return Step::End;
  }
  return Step::End;
}

}  // namespace plotloom
