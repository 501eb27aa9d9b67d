/*
 * Sends finished bytes to standard output or to a file, and turns a write error into a Failure.
 */
#include "output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_io.h"

namespace plotloom::exporter {
namespace {

// A new file gets the usual permissions: 0666 narrowed by the file-creation mask.
unsigned creation_mode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Outcome<bool> deliver(const std::string& bytes, const std::string& path) {
  if (path == "-") {
    // Buffered output may fail only when flushed.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
      return Failure{ExitStatus::Failed,
                     std::string("cannot write to standard output: ") + std::strerror(errno)};
    return true;
  }
  auto written = write_file_atomically(path, bytes, creation_mode());
  if (!written.ok()) return Failure{ExitStatus::Failed, written.error()};
  return true;
}

}  // namespace plotloom::exporter
