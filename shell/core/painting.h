// How the web view draws on this machine.
#pragma once

#include <span>
#include <string>

namespace plotloom {

// The environment variable that makes WebKit paint with Skia's CPU raster instead of GL.
inline constexpr char kCpuPaintingVariable[] = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// WebKit's own switch for compositing; set (to any value, "0" too) it is the user's choice.
inline constexpr char kCompositingVariable[] = "WEBKIT_DISABLE_COMPOSITING_MODE";

// Whether /dev/dri (its entry names given) has a GPU render node ("renderD…").
bool has_gpu_render_node(std::span<const std::string> dri_entries);

// Whether to paint on the CPU, given the entries of /dev/dri and whether the user already set
// the variable. Without a GPU render node GL itself runs on the CPU, and painting through it
// is slower than Skia's own CPU raster: opening the command palette over the workspace, with
// its blurred backdrop, took about twice as long. A choice the user made stands.
bool prefer_cpu_painting(std::span<const std::string> dri_entries, bool user_chose);

// Whether the page is drawn through WebKit's compositor. Without a GPU render node it is not:
// on GTK 3 the compositor copies the whole window through software GL on every frame, so a
// running job's four small animations cost most of a core, and the popups a window manager
// without compositing draws over the window left their shape on the page. Drawn straight
// into the window, only what changed is painted. A choice the user made stands.
bool prefer_compositing(std::span<const std::string> dri_entries, bool user_chose);

}  // namespace plotloom
