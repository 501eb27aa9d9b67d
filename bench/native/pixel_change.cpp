// Click-to-visible, black-box: snapshots a small region of the X screen, prints "ready", and
// once a line arrives on stdin (sent right before the click) polls the region about every
// 2 ms until it differs from the snapshot. Prints the milliseconds from that line and the
// wall-clock time of the change (ms since the epoch), to set against the page's own clock.
// With a colour, waits instead until at least half the region shows that colour: a screen that
// passes through another first (a loading state) is not taken for the one awaited.
// Usage: pixel_change X Y W H TIMEOUT_MS [RRGGBB]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<unsigned long> grab(Display* display, Window root, int x, int y, int w, int h) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) pixels.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return pixels;
}

// Each of the three channels within `tolerance`.
bool near(unsigned long a, unsigned long b, long tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const long d = static_cast<long>((a >> shift) & 0xff) - static_cast<long>((b >> shift) & 0xff);
    if (labs(d) > tolerance) return false;
  }
  return true;
}

// A change of a few pixels by more than a little: not the antialiasing of one glyph.
bool changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return false;
  size_t differing = 0;
  for (size_t k = 0; k < a.size(); ++k) differing += !near(a[k], b[k], 8);
  return differing * 100 >= a.size();  // 1 % of the region
}

// Half the region in the colour, exact up to a little: a flat background on a 24-bit screen
// is exact.
bool covers(const std::vector<unsigned long>& pixels, unsigned long colour) {
  size_t matching = 0;
  for (const unsigned long pixel : pixels) matching += near(pixel, colour, 2);
  return !pixels.empty() && matching * 2 >= pixels.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: pixel_change X Y W H TIMEOUT_MS [RRGGBB]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const double timeout = std::atof(argv[5]);
  const bool by_colour = argc == 7;
  const unsigned long colour = by_colour ? std::strtoul(argv[6], nullptr, 16) : 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "pixel_change: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> before = grab(display, root, x, y, w, h);
  std::printf("ready\n");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 2;
  const double start = now_ms();
  const timespec pause{0, 2'000'000};
  auto arrived = [&] {
    const std::vector<unsigned long> now = grab(display, root, x, y, w, h);
    return by_colour ? covers(now, colour) : changed(before, now);
  };
  while (!arrived()) {
    if (now_ms() - start > timeout) {
      std::printf("timeout\n");
      return 1;
    }
    nanosleep(&pause, nullptr);
  }
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::printf("%.1f %.1f\n", now_ms() - start, wall.tv_sec * 1e3 + wall.tv_nsec / 1e6);
  XCloseDisplay(display);
  return 0;
}
