// The session token file: the token's bytes XOR-scrambled with the build's key, written as
// strict Base64 text with nothing else in the file.
#pragma once

#include <string>
#include <string_view>

#include "folders.h"
#include "result.h"

namespace plotloom {

inline constexpr std::size_t kSessionFileKeyLength = 33;

// Far above any token the service issues; a larger file is damaged or planted, and
// reading it whole would only stall start-up.
inline constexpr std::size_t kMaxSessionFileBytes = 64 * 1024;

// Byte i of `data` combined with key byte (i mod 33); applying it twice gives `data` back.
std::string scramble(std::string_view data, std::string_view key);

class TokenStore {
 public:
  TokenStore(UserFolders folders, std::string key);

  // The session file's path; creates its folder on every call.
  std::string session_path() const;

  Result<std::string> load_token() const;
  Result<Unit> save_token(std::string_view token) const;
  Result<Unit> clear_token() const;

 private:
  UserFolders folders_;
  std::string key_;
};

}  // namespace plotloom
