// A private folder standing in for the user's home during a fuzz run, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "folders.h"

namespace plotloom::fuzz {

inline const std::filesystem::path& fuzz_home() {
  static const std::filesystem::path home = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "plotloom-fuzz-XXXXXX").string();
    std::filesystem::path made = ::mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzz_home(), ignored);
    });
    return made;
  }();
  return home;
}

inline UserFolders fuzz_folders() {
  return UserFolders{(fuzz_home() / "data").string(), (fuzz_home() / "cache").string()};
}

}  // namespace plotloom::fuzz
