// Shot images kept on disk: one "<shot id>.png" per shot in the program's cache folder.
#pragma once

#include <string>
#include <string_view>

#include "folders.h"
#include "result.h"

namespace plotloom {

// Decodes `data_url` (a PNG data URL or bare Base64) and writes it for `shot_id`;
// answers the written file's path.
Result<std::string> cache_image(const UserFolders& folders, std::string_view shot_id,
                                std::string_view data_url);

}  // namespace plotloom
