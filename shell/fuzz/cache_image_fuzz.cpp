// cache_image ids: a file is written only directly inside the cache folder, under the id's
// own name, holding the decoded bytes; nothing ever appears elsewhere.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base64.h"
#include "fuzz_check.h"
#include "fuzz_home.h"
#include "image_cache.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string id = input.ConsumeRandomLengthString(300);
  const std::string image = input.ConsumeRemainingBytesAsString();
  const plotloom::UserFolders folders = plotloom::fuzz::fuzz_folders();
  const fs::path folder = fs::path(folders.cache) / "com.velquar.plotloom";

  auto written = plotloom::cache_image(folders, id, plotloom::base64_encode(image));
  if (written.ok()) {
    FUZZ_CHECK(!plotloom::shot_id_fault(id));
    const fs::path file = folder / (id + ".png");
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(file)));
    FUZZ_CHECK(fs::file_size(file) == image.size());
    fs::remove(file);
  } else {
    // Any id that names a plain file is written: only the id check refuses here.
    FUZZ_CHECK(plotloom::shot_id_fault(id).has_value());
  }
  // The folder holds nothing after the cleanup, and nothing was made beside it.
  std::error_code ignored;
  FUZZ_CHECK(!fs::exists(folder) || fs::is_empty(folder, ignored));
  for (const auto& entry : fs::directory_iterator(plotloom::fuzz::fuzz_home())) {
    FUZZ_CHECK(entry.path().filename() == "cache" || entry.path().filename() == "data");
  }
  if (fs::exists(folders.cache)) {
    for (const auto& entry : fs::directory_iterator(folders.cache)) {
      FUZZ_CHECK(entry.path().filename() == "com.velquar.plotloom");
    }
  }
  return 0;
}
