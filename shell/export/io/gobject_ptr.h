// One owned reference to a GObject (a soup message, an SVG handle, a pango layout),
// released when the holder goes.
#pragma once

#include <glib-object.h>

#include <memory>

namespace plotloom::exporter {

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GPtr = std::unique_ptr<T, GObjectRelease>;

}  // namespace plotloom::exporter
