#include "image_cache.h"

#include "base64.h"
#include "file_io.h"
#include "utf8.h"

namespace plotloom {

std::optional<std::string> shot_id_fault(std::string_view shot_id) {
  return plain_name_fault(shot_id);
}

Result<std::string> cache_image(const UserFolders& folders, std::string_view shot_id,
                                std::string_view data_url) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  std::string_view payload = data_url;
  if (payload.starts_with(kPrefix)) payload.remove_prefix(kPrefix.size());

  // Checked on the text, before decoding allocates anything.
  if (payload.size() / 4 * 3 > kMaxCachedImageBytes) {
    return Error{"image data larger than " + std::to_string(kMaxCachedImageBytes) + " bytes"};
  }
  auto decoded = base64_decode(payload);
  if (!decoded.ok()) return Error{"image data: " + decoded.error()};

  // The id becomes a file name: it must not reach outside the cache folder or cut the path.
  if (auto fault = shot_id_fault(shot_id)) return Error{"invalid shot id: " + *fault};

  const std::string folder = app_folder(folders.cache);
  make_folders(folder);
  const std::string path = folder + "/" + std::string(shot_id) + ".png";
  const auto& bytes = decoded.value();
  auto written = write_file_atomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0666);
  if (!written.ok()) return Error{written.error()};
  return utf8_lossy(path);
}

}  // namespace plotloom
