/*
 * Both preferences rest on the same look for a render node; an empty list counts as having none.
 * Once the user chose, CPU painting answers false and compositing true.
 */
#include "painting.h"

#include <algorithm>

namespace plotloom {

bool has_gpu_render_node(std::span<const std::string> dri_entries) {
  return std::any_of(dri_entries.begin(), dri_entries.end(),
                     [](const std::string& name) { return name.starts_with("renderD"); });
}

bool prefer_cpu_painting(std::span<const std::string> dri_entries, bool user_chose) {
  return !user_chose && !has_gpu_render_node(dri_entries);
}

bool prefer_compositing(std::span<const std::string> dri_entries, bool user_chose) {
  return user_chose || has_gpu_render_node(dri_entries);
}

}  // namespace plotloom
