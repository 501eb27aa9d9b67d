// One wrapper per file-system call; each failure carries the OS's description.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace plotloom {

// Creates the folder and its missing parents (0777 narrowed by the umask); failures are
// left for the file operation that follows to report.
void make_folders(const std::string& path);

bool path_exists(const std::string& path);

Result<std::string> read_file(const std::string& path);

// Replaces the file's whole content in place (created 0666 narrowed by the umask).
Result<Unit> write_file(const std::string& path, std::string_view content);

// Writes a temporary file beside `path`, flushes it and renames it over `path`, so a crash
// or a full disk leaves either the old content or the new one, never a part.
Result<Unit> write_file_atomically(const std::string& path, std::string_view content,
                                   unsigned mode);

Result<Unit> remove_file(const std::string& path);

}  // namespace plotloom
