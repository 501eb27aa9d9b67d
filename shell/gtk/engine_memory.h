// When the engine's web process trims its own memory, and why there.
#pragma once

#include <webkit2/webkit2.h>

namespace plotloom::gtk {

// The web process's own memory (its anonymous, private pages: what the engine's watch counts,
// not the libraries and fonts it maps) at which it starts releasing, in MiB.
struct EngineMemoryWatch {
  unsigned conservative_mib;  // drops caches nothing on screen needs
  unsigned strict_mib;        // drops everything it can rebuild (compiled code, decoded images)
  unsigned scale_mib;         // what the engine takes both as fractions of; nothing is killed
  double poll_seconds;        // how often the web process looks
};

// With a drama open the web process holds about 114 MiB of its own. Visiting every view
// leaves the engine's caches of them behind, about 35 MiB more, and they stay. Releasing
// only what nothing needs did not touch them; releasing everything rebuildable brings the
// process back to about its opening size within one look, so strict starts just above that.
// A look reads the process's memory map (about 30 ms): every 30 s it costs the hidden
// window well under a tick per 10 s, and a release during use comes at most twice a minute.
inline constexpr EngineMemoryWatch kEngineMemoryWatch{110, 116, 1024, 30.0};

// The engine's settings for the watch; the caller frees them.
WebKitMemoryPressureSettings* memory_pressure_settings(const EngineMemoryWatch& watch);

}  // namespace plotloom::gtk
