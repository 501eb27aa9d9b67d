// Where the program keeps its files: its own folder, named by the product identifier, inside
// the per-user data and cache folders. The base folders come from the platform layer; "."
// stands in when none is known.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plotloom {

struct UserFolders {
  std::string data;   // e.g. $XDG_DATA_HOME or ~/.local/share
  std::string cache;  // e.g. $XDG_CACHE_HOME or ~/.cache
};

// The program's folder inside `base` ("." when `base` is empty).
std::string app_folder(const std::string& base);

// Why `name`, given by the page, cannot be one plain file or folder name inside one of the
// program's folders; nullopt when it can.
std::optional<std::string> plain_name_fault(std::string_view name);

}  // namespace plotloom
