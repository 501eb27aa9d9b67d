// How the web view paints its content on this machine.
#pragma once

#include <span>
#include <string>

namespace plotloom {

// The environment variable that makes WebKit paint with Skia's CPU raster instead of GL.
inline constexpr char kCpuPaintingVariable[] = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether to paint on the CPU, given the entries of /dev/dri and whether the user already set
// the variable. Without a GPU render node ("renderD…") GL itself runs on the CPU, and painting
// through it is slower than Skia's own CPU raster: opening the command palette over the
// workspace, with its blurred backdrop, took about twice as long. Compositing is not
// affected. A choice the user made stands.
bool prefer_cpu_painting(std::span<const std::string> dri_entries, bool user_chose);

}  // namespace plotloom
