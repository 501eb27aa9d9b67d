// A slow disk for the window tests, loaded with LD_PRELOAD: while the file that
// PLOTLOOM_HOLD_WRITES names exists, fsync of any file below a "drafts" folder waits, and
// "<that name>.reached" says a write is being held. Nothing else changes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int holds_drafts(int fd) {
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return strstr(path, "/drafts/") != NULL;
}

int fsync(int fd) {
  static int (*real_fsync)(int);
  if (real_fsync == NULL) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  const char* hold = getenv("PLOTLOOM_HOLD_WRITES");
  if (hold != NULL && access(hold, F_OK) == 0 && holds_drafts(fd)) {
    char reached[4096];
    snprintf(reached, sizeof reached, "%s.reached", hold);
    const int marker = open(reached, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) close(marker);
    const struct timespec tick = {0, 5 * 1000 * 1000};
    while (access(hold, F_OK) == 0) nanosleep(&tick, NULL);
  }
  return real_fsync(fd);
}
