// Start-up: assemble the context, create the application, its menu and its one window,
// then run the event loop until the application quits.
#pragma once

namespace plotloom::gtk {

[[noreturn]] void run(int argc, char** argv);

}  // namespace plotloom::gtk
