#include "engine_memory.h"

namespace plotloom::gtk {
namespace {

constexpr double kWidestStrict = 0.99;  // a fraction of the scale, below 1 as the engine asks

}  // namespace

WebKitMemoryPressureSettings* memory_pressure_settings(const EngineMemoryWatch& watch) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  const double scale = watch.scale_mib;
  webkit_memory_pressure_settings_set_memory_limit(settings, watch.scale_mib);
  // Each threshold is checked against the other's current value (conservative below strict):
  // widen the range first, so neither is refused whatever the defaults were.
  webkit_memory_pressure_settings_set_strict_threshold(settings, kWidestStrict);
  webkit_memory_pressure_settings_set_conservative_threshold(settings,
                                                             watch.conservative_mib / scale);
  webkit_memory_pressure_settings_set_strict_threshold(settings, watch.strict_mib / scale);
  webkit_memory_pressure_settings_set_poll_interval(settings, watch.poll_seconds);
  return settings;
}

}  // namespace plotloom::gtk
