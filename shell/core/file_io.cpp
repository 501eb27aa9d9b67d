#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

void make_folders(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
}

bool path_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

Result<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error("cannot open", path, errno);
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return os_error("cannot read", path, err);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

Result<Unit> write_file(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error("cannot create", path, errno);
  if (const int err = write_all(fd, content)) {
    ::close(fd);
    return os_error("cannot write", path, err);
  }
  if (::close(fd) != 0) return os_error("cannot write", path, errno);
  return Unit{};
}

Result<Unit> write_file_atomically(const std::string& path, std::string_view content,
                                   unsigned mode) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return os_error("cannot create", temp, errno);
  int err = 0;
  const char* action = "cannot write";
  if (::fchmod(fd, mode) != 0) {
    err = errno;
    action = "cannot set permissions of";
  } else if ((err = write_all(fd, content)) != 0) {
  } else if (::fsync(fd) != 0) {
    err = errno;
    action = "cannot flush";
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return os_error("cannot replace", path, err);
  }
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

}  // namespace plotloom
