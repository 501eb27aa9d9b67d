// Shot images kept on disk: one "<shot id>.png" per shot in the program's cache folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "folders.h"
#include "result.h"

namespace plotloom {

// Far above any first frame the service draws; bounds what one page call can put on disk.
inline constexpr std::size_t kMaxCachedImageBytes = 32 * 1024 * 1024;

// Why `shot_id` cannot name a file of its own in the cache folder; nullopt when it can.
std::optional<std::string> shot_id_fault(std::string_view shot_id);

// Decodes `data_url` (a PNG data URL or bare Base64) and writes it for `shot_id`;
// answers the written file's path.
Result<std::string> cache_image(const UserFolders& folders, std::string_view shot_id,
                                std::string_view data_url);

}  // namespace plotloom
