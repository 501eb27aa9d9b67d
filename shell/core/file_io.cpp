/*
 * Wraps the POSIX file calls and turns errno into errors that name the action and the path.
 * Reading checks the opened descriptor before taking any bytes, and writing fills a temporary file
 * that takes the target's name only as the last step. Cleanup calls can overwrite errno, so it is
 * saved before them.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plotloom {
namespace {

Error os_error(const char* action, const std::string& path, int err) {
  return Error{std::string(action) + " " + path + ": " + std::strerror(err)};
}

// Writes everything, retrying short writes and interrupted calls.
int write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Reads up to `limit` bytes; fewer only at the end of the file.
int read_up_to(int fd, std::size_t limit, std::string& out) {
  char buffer[16384];
  while (out.size() < limit) {
    // Never asks for more than is still allowed: with a limit of 20000 the first request is 16384
    // bytes and, if that is filled, the next is 3616.
    const std::size_t want = std::min(sizeof buffer, limit - out.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return 0;
}

// A hidden name beside `path` that no other writer picks: ".<name>.<16 hex>.tmp".
std::string temp_name_beside(const std::string& path) {
  unsigned char bytes[8] = {};
  // GRND_NONBLOCK makes the call fail rather than wait when the random source is not ready yet.
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != sizeof bytes) {
    // Without entropy the pid and an address still keep concurrent writers apart;
    // O_EXCL refuses any clash.
    const auto mix =
        static_cast<unsigned long long>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&bytes);
    std::memcpy(bytes, &mix, sizeof bytes);
  }
  static const char hex[] = "0123456789abcdef";
  std::string suffix;
  for (unsigned char b : bytes) {
    suffix += hex[b >> 4];
    suffix += hex[b & 15];
  }
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  // "drafts/7.txt" becomes "drafts/.7.txt.<16 hex>.tmp". Staying in the same folder matters
  // because rename cannot cross file systems. The name grows by 22 bytes, so a 200-byte id with
  // ".txt" reaches 226, within the 255-byte limit.
  return path.substr(0, name_at) + "." + path.substr(name_at) + "." + suffix + ".tmp";
}

}  // namespace

void make_folders(const std::string& path) {
  // With an error_code, a file-system failure is stored there instead of thrown.
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
}

Result<bool> path_exists(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return true;
  // A file below something that is no folder cannot be there either.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return os_error("cannot look up", path, errno);
}

Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return os_error("cannot open", path, errno);
  struct stat st;
  // Looks at the open descriptor, not the path, so the checks hold for the very file being read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return os_error("cannot look up", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{"cannot read " + path + ": not a regular file"};
  }
  const auto too_large = [&] {
    return Error{"cannot read " + path + ": larger than " + std::to_string(max_bytes) + " bytes"};
  };
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    ::close(fd);
    return too_large();
  }
  std::string content;
  // Asking for one byte beyond the cap tells a file exactly at the cap, which is accepted, from
  // one that has grown past it.
  const int err = read_up_to(fd, max_bytes + 1, content);
  ::close(fd);
  if (err != 0) return os_error("cannot read", path, err);
  if (content.size() > max_bytes) return too_large();  // it grew while we read
  return content;
}

Result<Unit> write_file_atomically(const std::string& path, std::string_view content,
                                   unsigned mode) {
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    temp = temp_name_beside(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name clash is worth another draw; a missing folder or denied access would fail the
    // same way again.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return os_error("cannot create", temp, errno);
  int err = write_all(fd, content);
  const char* action = "cannot write";
  // Flushed before the rename, or a crash could leave the new name pointing at content that never
  // reached the disk.
  if (err == 0 && ::fsync(fd) != 0) {
    err = errno;
    action = "cannot flush";
  }
  // Closes after a failed write too, but its own error counts only when nothing failed earlier.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    action = "cannot replace";
  }
  // Whichever step failed, the temporary file is removed and the target has not been replaced.
  if (err != 0) {
    ::unlink(temp.c_str());
    return os_error(action, path, err);
  }
  return Unit{};
}

Result<Unit> remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return os_error("cannot remove", path, errno);
  return Unit{};
}

void remove_folder_if_empty(const std::string& path) { ::rmdir(path.c_str()); }

Result<std::int64_t> modified_at_ms(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return os_error("cannot look up", path, errno);
  // Widened before multiplying so the product is 64-bit; 12 s and 345678901 ns give 12345.
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace plotloom
