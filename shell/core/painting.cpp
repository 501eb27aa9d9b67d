/*
 * Picks CPU painting when no entry starts with "renderD", as with an empty list, unless the user
 * chose.
 */
#include "painting.h"

#include <algorithm>

namespace plotloom {

bool prefer_cpu_painting(std::span<const std::string> dri_entries, bool user_chose) {
  if (user_chose) return false;
  return std::none_of(dri_entries.begin(), dri_entries.end(),
                      [](const std::string& name) { return name.starts_with("renderD"); });
}

}  // namespace plotloom
