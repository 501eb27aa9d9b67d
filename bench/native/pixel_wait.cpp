// Start-up to a given colour on screen, black-box: starts a program and polls a small region
// of the X screen about every 2 ms until a pixel of the given colour shows. Prints
// "<milliseconds from exec> <pid>" and leaves the program running (in a process group of its
// own, so the caller can measure its memory and then end the whole group).
// Usage: pixel_wait X Y W H RRGGBB TIMEOUT_MS -- program [args...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The colour within a small tolerance per channel: the button's edge is antialiased, its
// middle is exact, and a 24-bit screen keeps it exact.
bool matches(unsigned long pixel, unsigned long want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const long a = static_cast<long>((pixel >> shift) & 0xff);
    const long b = static_cast<long>((want >> shift) & 0xff);
    if (labs(a - b) > 2) return false;
  }
  return true;
}

bool colour_shows(Display* display, Window root, int x, int y, int w, int h, unsigned long want) {
  XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return false;
  bool found = false;
  for (int j = 0; j < h && !found; ++j)
    for (int i = 0; i < w && !found; ++i) found = matches(XGetPixel(image, i, j), want);
  XDestroyImage(image);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9 || std::strcmp(argv[7], "--") != 0) {
    std::fprintf(stderr, "usage: pixel_wait X Y W H RRGGBB TIMEOUT_MS -- program [args...]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const unsigned long want = std::strtoul(argv[5], nullptr, 16);
  const double timeout = std::atof(argv[6]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "pixel_wait: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  if (colour_shows(display, root, x, y, w, h, want)) {
    std::fprintf(stderr, "pixel_wait: the colour already shows before the start\n");
    return 2;
  }

  const double start = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // Our stdout carries the answer only; the program keeps running after we exit.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execvp(argv[8], argv + 8);
    std::perror("pixel_wait: exec");
    _exit(127);
  }
  setpgid(pid, pid);
  const timespec pause{0, 2'000'000};
  for (;;) {
    if (colour_shows(display, root, x, y, w, h, want)) break;
    const double elapsed = now_ms() - start;
    if (elapsed > timeout) {
      std::printf("timeout %d\n", pid);
      return 1;
    }
    nanosleep(&pause, nullptr);
  }
  std::printf("%.1f %d\n", now_ms() - start, pid);
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}
