// A session bus that accepts a connection and never answers would hang the start inside the
// toolkit (its accessibility bridge asks the bus before our code runs, and so does the one-
// instance registration). Asked first, with a short limit, such a bus is set aside: the program
// then starts as it does without a session bus (its own window, no accessibility bridge).
#pragma once

#include <chrono>

namespace plotloom::gtk {

inline constexpr std::chrono::milliseconds kSessionBusLimit{1500};

// Whether the session bus the environment names answers a connection (authentication and the
// bus's Hello) within `limit`; true when none is named (nothing to wait on).
bool session_bus_answers(std::chrono::milliseconds limit);

// Points the environment at no bus, so every later use fails at once instead of waiting.
void set_the_session_bus_aside();

}  // namespace plotloom::gtk
