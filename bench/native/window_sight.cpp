// Takes a program's window out of sight and back, as a desktop would, for the figures of a
// window nobody sees. Reads one command a line on stdin and answers "ok" once X has it:
//   hide     unmaps the program's shown top-level windows (what a minimised window is
//            without a window manager to keep it mapped)
//   show     maps them again
//   cover    maps a window of our own over the whole screen
//   uncover  takes it away
// Usage: window_sight PID
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long pid_of(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return -1;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

// The program's top-level windows that are on the screen (without a window manager they are
// the root's own children).
std::vector<Window> shown_windows_of(Display* display, long pid) {
  std::vector<Window> found;
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    return found;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (pid_of(display, children[i]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && attributes.c_class == InputOutput) {
      found.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_sight PID\n");
    return 2;
  }
  const long pid = std::strtol(argv[1], nullptr, 10);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_sight: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  std::vector<Window> hidden;
  Window cover = 0;
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    const std::string command(line, std::strcspn(line, "\r\n"));
    if (command == "hide") {
      hidden = shown_windows_of(display, pid);
      if (hidden.empty()) {
        std::fprintf(stderr, "window_sight: no shown window of %ld\n", pid);
        return 1;
      }
      for (Window w : hidden) XUnmapWindow(display, w);
    } else if (command == "show") {
      for (Window w : hidden) XMapWindow(display, w);
      hidden.clear();
    } else if (command == "cover" && !cover) {
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      attributes.background_pixel = BlackPixel(display, screen);
      cover =
          XCreateWindow(display, DefaultRootWindow(display), 0, 0, DisplayWidth(display, screen),
                        DisplayHeight(display, screen), 0, CopyFromParent, InputOutput,
                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
      XMapRaised(display, cover);
    } else if (command == "uncover" && cover) {
      XDestroyWindow(display, cover);
      cover = 0;
    } else {
      std::fprintf(stderr, "window_sight: cannot %s now\n", command.c_str());
      return 2;
    }
    XSync(display, False);
    std::printf("ok\n");
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
