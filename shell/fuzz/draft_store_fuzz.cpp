// save_draft, load_draft and clear_draft with any names and text: a draft is written only
// three levels below the drafts folder under the names given, reads back exactly, and
// clearing it leaves nothing behind; nothing ever appears elsewhere.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "draft_store.h"
#include "fuzz_check.h"
#include "fuzz_home.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string account = input.ConsumeRandomLengthString(260);
  const std::string drama = input.ConsumeRandomLengthString(260);
  const std::string episode = input.ConsumeRandomLengthString(260);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const plotloom::UserFolders folders = plotloom::fuzz::fuzz_folders();
  const fs::path program = fs::path(folders.data) / "com.velquar.plotloom";
  const plotloom::DraftStore store(folders);
  const plotloom::DraftKey key{account, drama, episode};

  const bool named = !plotloom::draft_key_fault(key);
  auto saved = store.save_draft(key, text);
  if (saved.ok()) {
    FUZZ_CHECK(named);
    const fs::path file = program / "drafts" / account / drama / (episode + ".txt");
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(file)));
    auto loaded = store.load_draft(key);
    FUZZ_CHECK(loaded.ok() && loaded.value() && loaded.value()->text == text);
  } else {
    // Only a bad name or text that is not UTF-8 is refused.
    FUZZ_CHECK(!named || saved.error().find("UTF-8") != std::string::npos);
  }
  FUZZ_CHECK(store.clear_draft(key).ok() == named);
  // Clearing took every folder it made: nothing is left below the drafts folder.
  std::error_code ignored;
  const fs::path drafts = program / "drafts";
  FUZZ_CHECK(!fs::exists(drafts) || fs::is_empty(drafts, ignored));
  for (const auto& entry : fs::directory_iterator(plotloom::fuzz::fuzz_home())) {
    FUZZ_CHECK(entry.path().filename() == "data");
  }
  return 0;
}
