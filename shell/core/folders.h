// Where the program keeps its files: its own folder, named by the product identifier, inside
// the per-user data and cache folders. The base folders come from the platform layer; "."
// stands in when none is known.
#pragma once

#include <string>

namespace plotloom {

struct UserFolders {
  std::string data;   // e.g. $XDG_DATA_HOME or ~/.local/share
  std::string cache;  // e.g. $XDG_CACHE_HOME or ~/.cache
};

// The program's folder inside `base` ("." when `base` is empty).
std::string app_folder(const std::string& base);

}  // namespace plotloom
