#!/usr/bin/python3
"""Clicks, as a hand does (XTest), the middle of the first showing node of the window's web
document whose name or own text begins with TEXT (a button's name is all its text), found
over AT-SPI with its place on screen. For a page that WebDriver cannot drive. Exit status 2 when no such node shows (yet).

Usage: atspi-click.py TEXT      (Debian's python3, with python3-gi and gir1.2-atspi-2.0)
"""
import ctypes
import ctypes.util
import sys

from atspi_nodes import MAX_DEPTH, Atspi, role_name, showing


def says(node, text):
    if (node.get_name() or "").strip().startswith(text):
        return True
    try:
        own = node.get_text()
        return own is not None and Atspi.Text.get_text(own, 0, 400).strip().startswith(text)
    except Exception:
        return False


def find(node, text, in_document, depth=0):
    if node is None or depth > MAX_DEPTH:
        return None
    role = role_name(node)
    in_document = in_document or role == "document web"
    # Outside the page the toolkit's own containers need not say that they show.
    if in_document and not showing(node):
        return None
    # The deepest node that says it: a container may carry its children's text too.
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), text, in_document, depth + 1)
        if found is not None:
            return found
    if in_document and role != "document web" and says(node, text):
        return node
    return None


def click(x, y):
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("atspi-click.py: cannot open the display")
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)


def main():
    text = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        node = find(desktop.get_child_at_index(i), text, False)
        if node is not None:
            box = node.get_extents(Atspi.CoordType.SCREEN)
            if box.width <= 0 or box.height <= 0:
                continue
            click(box.x + box.width // 2, box.y + box.height // 2)
            print(f"{box.x} {box.y} {box.width} {box.height}")
            return 0
    print(f"nothing showing says {text}", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
