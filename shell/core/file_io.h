// One wrapper per file-system call; each failure carries the OS's description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace plotloom {

// Creates the folder and its missing parents (0777 narrowed by the umask); failures are
// left for the file operation that follows to report.
void make_folders(const std::string& path);

// False only when nothing is there; any other failure to look (a folder that denies
// access, a name too long) is an error, so it is never mistaken for absence.
Result<bool> path_exists(const std::string& path);

// Reads a regular file of at most `max_bytes`. Anything else (a FIFO, a device, a file
// that is or grows too large) is refused without blocking and without reading past the cap.
Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes);

// Writes a temporary file beside `path` (created with `mode` narrowed by the umask, never
// through a link), flushes it and renames it over `path`. A crash or a full disk leaves
// either the old content or the new one, never a part; a link planted at `path` is
// replaced, never followed.
Result<Unit> write_file_atomically(const std::string& path, std::string_view content,
                                   unsigned mode);

Result<Unit> remove_file(const std::string& path);

// Removes the folder only when it holds nothing; any failure (not empty, gone) is ignored.
void remove_folder_if_empty(const std::string& path);

// When the file's content last changed, in milliseconds since the Unix epoch.
Result<std::int64_t> modified_at_ms(const std::string& path);

}  // namespace plotloom
