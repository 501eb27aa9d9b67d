/*
 * Keeps one session token on disk. Saving scrambles the token and then Base64-encodes it; loading
 * undoes both steps in reverse order and checks the bytes at each stage. An absent file is no
 * error, for loading and clearing alike.
 */
#include "token_store.h"

#include "base64.h"
#include "file_io.h"
#include "utf8.h"

namespace plotloom {

std::string scramble(std::string_view data, std::string_view key) {
  std::string out(data);
  // The index wraps at the constant 33, not at key.size(), so the key must hold at least 33 bytes;
  // data byte 33 meets key byte 0 again.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= key[i % kSessionFileKeyLength];
  return out;
}

TokenStore::TokenStore(UserFolders folders, std::string key)
    : folders_(std::move(folders)), key_(std::move(key)) {}

std::string TokenStore::session_path() const {
  const std::string folder = app_folder(folders_.data);
  make_folders(folder);
  return folder + "/session.dat";
}

Result<std::string> TokenStore::load_token() const {
  const std::string path = session_path();
  auto exists = path_exists(path);
  if (!exists.ok()) return Error{exists.error()};
  if (!exists.value()) return std::string();
  auto content = read_regular_file(path, kMaxSessionFileBytes);
  if (!content.ok()) return Error{content.error()};
  if (auto bad = utf8_error(content.value())) return Error{"session file: " + *bad};
  // Trimming expects valid UTF-8, so the check above has to come first.
  auto decoded = base64_decode(trim_unicode_whitespace(content.value()));
  if (!decoded.ok()) return Error{"session file: " + decoded.error()};
  const auto& bytes = decoded.value();
  std::string token =
      scramble(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key_);
  // A file scrambled with another key can be good Base64 and still unscramble to bytes that are
  // not UTF-8.
  if (auto bad = utf8_error(token)) return Error{"session token: " + *bad};
  return token;
}

Result<Unit> TokenStore::save_token(std::string_view token) const {
  const std::string text = base64_encode(scramble(token, key_));
  // Never write what load_token would refuse to read back.
  if (text.size() > kMaxSessionFileBytes) return Error{"session token too long"};
  return write_file_atomically(session_path(), text, 0600);
}

Result<Unit> TokenStore::clear_token() const {
  const std::string path = session_path();
  auto exists = path_exists(path);
  if (!exists.ok()) return Error{exists.error()};
  if (!exists.value()) return Unit{};
  return remove_file(path);
}

}  // namespace plotloom
