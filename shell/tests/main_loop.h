// Window tests wait on conditions, never on fixed sleeps: the main loop runs until one holds.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace plotloom::testing {

// Runs the main loop until `done` holds; false after ten seconds.
inline bool spin_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

}  // namespace plotloom::testing
