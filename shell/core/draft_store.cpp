/*
 * Keeps each draft in a text file whose path is built from the three key parts. Loading, saving
 * and clearing all check the key before building that path, because the parts go into it
 * unescaped, and leave the disk work to the file_io functions.
 */
#include "draft_store.h"

#include "file_io.h"
#include "utf8.h"

namespace plotloom {
namespace {

// Needs a slash in the path, which draft_path guarantees; without one the whole path would come
// back.
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::optional<std::string> draft_key_fault(const DraftKey& key) {
  const std::pair<const char*, std::string_view> parts[] = {
      {"account", key.account}, {"drama id", key.drama_id}, {"episode id", key.episode_id}};
  for (const auto& [what, name] : parts) {
    // The first faulty part decides the message: a drama id of "../x" gives: invalid drama id: it
    // must not begin with ".".
    if (auto fault = plain_name_fault(name)) return "invalid " + std::string(what) + ": " + *fault;
  }
  return std::nullopt;
}

DraftStore::DraftStore(UserFolders folders) : folders_(std::move(folders)) {}

std::string DraftStore::drafts_folder() const { return app_folder(folders_.data) + "/drafts"; }

std::string DraftStore::draft_path(const DraftKey& key) const {
  return drafts_folder() + "/" + std::string(key.account) + "/" + std::string(key.drama_id) + "/" +
         std::string(key.episode_id) + ".txt";
}

Result<std::optional<Draft>> DraftStore::load_draft(const DraftKey& key) const {
  if (auto fault = draft_key_fault(key)) return Error{*fault};
  const std::string path = draft_path(key);
  auto exists = path_exists(path);
  if (!exists.ok()) return Error{exists.error()};
  if (!exists.value()) return std::optional<Draft>();
  auto text = read_regular_file(path, kMaxDraftBytes);
  if (!text.ok()) return Error{text.error()};
  // The page gets the text back exactly or not at all.
  if (auto bad = utf8_error(text.value())) return Error{"draft " + path + ": " + *bad};
  auto when = modified_at_ms(path);
  if (!when.ok()) return Error{when.error()};
  return std::optional<Draft>(Draft{std::move(text.value()), when.value()});
}

Result<Unit> DraftStore::save_draft(const DraftKey& key, std::string_view text) const {
  if (auto fault = draft_key_fault(key)) return Error{*fault};
  // Never write what load_draft would refuse to read back.
  if (text.size() > kMaxDraftBytes) {
    return Error{"draft larger than " + std::to_string(kMaxDraftBytes) + " bytes"};
  }
  if (auto bad = utf8_error(text)) return Error{"draft text: " + *bad};
  const std::string path = draft_path(key);
  // Reports nothing itself; if a folder could not be made, the write below fails and its error is
  // returned.
  make_folders(folder_of(path));
  return write_file_atomically(path, text, 0600);
}

Result<Unit> DraftStore::clear_draft(const DraftKey& key) const {
  if (auto fault = draft_key_fault(key)) return Error{*fault};
  const std::string path = draft_path(key);
  auto exists = path_exists(path);
  if (!exists.ok()) return Error{exists.error()};
  // remove_file treats a missing file as an error, so it is called only when there is a draft.
  if (exists.value()) {
    auto removed = remove_file(path);
    if (!removed.ok()) return removed;
  }
  // The drama's and the account's folders go with their last draft.
  const std::string drama_folder = folder_of(path);
  // The inner folder must go first, or the account's folder would still hold it. Folders with
  // other drafts stay, since only empty ones are removed.
  remove_folder_if_empty(drama_folder);
  remove_folder_if_empty(folder_of(drama_folder));
  return Unit{};
}

}  // namespace plotloom
