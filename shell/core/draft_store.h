// Unsaved screenplay text, kept on disk until the service has stored it: one file per
// account, drama and episode below the program's data folder, so typing survives a crash,
// a kill or a service that does not answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folders.h"
#include "result.h"

namespace plotloom {

// Far above any screenplay (tens of KiB); bounds what one page call can put on disk.
inline constexpr std::size_t kMaxDraftBytes = 2 * 1024 * 1024;

// Whose draft of what. Each part is a name the page gives: it must be a plain file name.
struct DraftKey {
  std::string_view account;
  std::string_view drama_id;
  std::string_view episode_id;
};

struct Draft {
  std::string text;
  std::int64_t saved_at_ms;  // when it was last written, milliseconds since the Unix epoch
};

// Why the key cannot name a draft file of its own; nullopt when it can.
std::optional<std::string> draft_key_fault(const DraftKey& key);

class DraftStore {
 public:
  explicit DraftStore(UserFolders folders);

  // "<data>/com.velquar.plotloom/drafts/<account>/<drama>/<episode>.txt"; no folder is made.
  std::string draft_path(const DraftKey& key) const;

  // nullopt when there is no draft.
  Result<std::optional<Draft>> load_draft(const DraftKey& key) const;
  // Replaces the draft atomically, readable by the owner alone.
  Result<Unit> save_draft(const DraftKey& key, std::string_view text) const;
  // Succeeds also when there was none; leaves no empty folder behind.
  Result<Unit> clear_draft(const DraftKey& key) const;

 private:
  std::string drafts_folder() const;
  UserFolders folders_;
};

}  // namespace plotloom
