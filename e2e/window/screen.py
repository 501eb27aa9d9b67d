#!/usr/bin/python3
"""What the X screen shows of the program's window, read as a person sees it (the screen's
pixels, menus and dialogs over the window included), for the window tests.

  screen.py first-frames WM_CLASS     from the moment a window of that class is mapped, grabs
                                      its pixels as often as it can until a line arrives on
                                      stdin; prints JSON: the number of frames and, per frame,
                                      the share of light pixels (all channels above 0xc0)
  screen.py grab PID OUT.png          the window of that process (_NET_WM_PID), as on screen
  screen.py differ A.png B.png        prints JSON: how many pixels differ and their bounding box
  screen.py move PID X Y PAGE_HEIGHT   the pointer to X, Y of the page (XTest), as a hand moves it
  screen.py click PID X Y BUTTON PAGE_HEIGHT
                                      a pointer click (XTest) at X, Y of the page, which fills
                                      the window below its menu bar and is PAGE_HEIGHT high

Run with Debian's python3 (python3-gi).
"""
import ctypes
import ctypes.util
import json
import select
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf  # noqa: E402

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
Window = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Attributes)]
IS_VIEWABLE = 2

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("screen.py: cannot open the display")
root = x11.XDefaultRootWindow(display)


def windows(parent=None):
    """Every window under the root, depth first (a window manager reparents clients)."""
    parent = root if parent is None else parent
    root_out, parent_out = Window(), Window()
    children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
    if not x11.XQueryTree(display, parent, ctypes.byref(root_out), ctypes.byref(parent_out),
                          ctypes.byref(children), ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    out = []
    for child in found:
        out.append(child)
        out.extend(windows(child))
    return out


def property_bytes(window, name):
    atom = x11.XInternAtom(display, name.encode(), 0)
    kind, fmt = ctypes.c_ulong(), ctypes.c_int()
    items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, atom, 0, 1024, 0, 0, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(items), ctypes.byref(after),
                              ctypes.byref(data)) != 0 or not data.value:
        return None
    size = items.value * (fmt.value // 8 if fmt.value != 32 else ctypes.sizeof(ctypes.c_long))
    value = ctypes.string_at(data.value, size)
    x11.XFree(data)
    return value


def viewable(window):
    attributes = Attributes()
    return (x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
            and attributes.map_state == IS_VIEWABLE and attributes.width > 100)


def find(matches):
    for window in windows():
        if matches(window) and viewable(window):
            return window
    return None


def by_class(wm_class):
    return lambda w: wm_class.encode() in (property_bytes(w, "WM_CLASS") or b"").split(b"\0")


def by_pid(pid):
    def matches(window):
        value = property_bytes(window, "_NET_WM_PID")
        return value is not None and int.from_bytes(value[:4], sys.byteorder) == pid
    return matches


def on_screen(window):
    """The window's rectangle in root coordinates."""
    attributes = Attributes()
    x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
    x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
    x11.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(child))
    return x.value, y.value, attributes.width, attributes.height


def grab(window):
    x, y, w, h = on_screen(window)
    return Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, w, h)


def light_share(pixbuf, step=7):
    pixels, n, stride = pixbuf.get_pixels(), pixbuf.get_n_channels(), pixbuf.get_rowstride()
    light = total = 0
    for row in range(0, pixbuf.get_height(), step):
        line = pixels[row * stride:row * stride + pixbuf.get_width() * n]
        for col in range(0, len(line) - 2, n * step):
            total += 1
            if line[col] > 0xC0 and line[col + 1] > 0xC0 and line[col + 2] > 0xC0:
                light += 1
    return light / max(total, 1)


def first_frames(wm_class):
    matches = by_class(wm_class)
    window = None
    while window is None:
        window = find(matches)
        if window is None:
            time.sleep(0.002)
    started = time.monotonic()
    frames = []
    while True:
        pixbuf = grab(window)
        if pixbuf is not None:
            frames.append({"ms": round((time.monotonic() - started) * 1000),
                           "light": round(light_share(pixbuf), 4)})
        if select.select([sys.stdin], [], [], 0)[0]:
            break
    json.dump({"frames": frames}, sys.stdout)


def differ(a_path, b_path):
    a, b = GdkPixbuf.Pixbuf.new_from_file(a_path), GdkPixbuf.Pixbuf.new_from_file(b_path)
    if (a.get_width(), a.get_height()) != (b.get_width(), b.get_height()):
        json.dump({"count": a.get_width() * a.get_height(), "box": None, "sizes": "differ"},
                  sys.stdout)
        return
    pa, pb, n = a.get_pixels(), b.get_pixels(), a.get_n_channels()
    sa, sb, w = a.get_rowstride(), b.get_rowstride(), a.get_width()
    count, box = 0, None
    for y in range(a.get_height()):
        ra, rb = pa[y * sa:y * sa + w * n], pb[y * sb:y * sb + w * n]
        if ra == rb:
            continue
        for x in range(w):
            if ra[x * n:x * n + 3] != rb[x * n:x * n + 3]:
                count += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)] \
                    if box else [x, y, x, y]
    json.dump({"count": count, "box": box}, sys.stdout)


xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def move(pid, x, y, page_height):
    window = find(by_pid(pid))
    if window is None:
        sys.exit("screen.py: no window of that process")
    left, top, _, height = on_screen(window)
    top += height - page_height
    xtst.XTestFakeMotionEvent(display, -1, left + x, top + y, 0)
    x11.XSync(display, 0)


def click(pid, x, y, button, page_height):
    move(pid, x, y, page_height)
    xtst.XTestFakeButtonEvent(display, button, 1, 0)
    xtst.XTestFakeButtonEvent(display, button, 0, 0)
    x11.XSync(display, 0)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "first-frames":
        first_frames(args[0])
    elif command == "grab":
        window = find(by_pid(int(args[0])))
        if window is None:
            sys.exit("screen.py: no window of that process")
        grab(window).savev(args[1], "png", [], [])
    elif command == "differ":
        differ(args[0], args[1])
    elif command == "move":
        move(*map(int, args[:4]))
    elif command == "click":
        click(*map(int, args[:5]))
    else:
        sys.exit(f"screen.py: unknown command {command}")


main()
