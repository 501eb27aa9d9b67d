#!/usr/bin/python3
"""The X screen in DISPLAY as a picture, for scripts that check a window without a driver.

  screen.py shot OUT.png           saves the whole screen
  screen.py painted OUT.png        saves it and exits 0 only when the page area of a window at
                                   the top left (its minimum size, 1100 x 700, below the menu
                                   bar) shows the theme's background and something drawn on it:
                                   a page, not an empty or light window
  screen.py settled OUT.png        waits (up to 60 s) until the screen is painted and two shots
                                   in a row agree, then saves the last one; exit 1 if it never is
  screen.py differ A.png B.png     prints the share of pixels (0..1) that differ by more than
                                   a little between two pictures of the same size

Run with Debian's python3 (python3-gi, gir1.2-gtk-3.0).
"""
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf  # noqa: E402

THEME_BACKGROUND = (0x0C, 0x0D, 0x10)  # --bg in ui/styles/theme.css
NEAR = 24  # per channel: anti-aliasing and colour management move pixels this much at most
AREA = (1100, 700)
MENU_BAR = 60  # GTK's menu bar and a margin: drawn before the page is
STILL = 0.001  # a blinking caret, not a page still being laid out


def screen():
    root = Gdk.get_default_root_window()
    if root is None:
        sys.exit("screen.py: no display")
    return Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())


def pixels(pixbuf, width, height, top=0):
    """Yields (r, g, b) of the rows top..height-1, columns 0..width-1."""
    data = pixbuf.get_pixels()
    stride, step = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    for y in range(top, height):
        row = y * stride
        for x in range(width):
            i = row + x * step
            yield data[i], data[i + 1], data[i + 2]


def near(a, b):
    return all(abs(p - q) <= NEAR for p, q in zip(a, b))


def painted(pixbuf):
    width, height = min(AREA[0], pixbuf.get_width()), min(AREA[1], pixbuf.get_height())
    total = width * (height - MENU_BAR)
    background = sum(
        1 for p in pixels(pixbuf, width, height, MENU_BAR) if near(p, THEME_BACKGROUND)
    )
    # Mostly the dark ground, and not only that: text and controls on it.
    return background > total // 2 and background < total - total // 200


def differ(a, b):
    if (a.get_width(), a.get_height()) != (b.get_width(), b.get_height()):
        return 1.0
    w, h = a.get_width(), a.get_height()
    changed = sum(1 for p, q in zip(pixels(a, w, h), pixels(b, w, h)) if not near(p, q))
    return changed / (w * h)


def settled(path):
    previous = None
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        picture = screen()
        if painted(picture) and previous is not None and differ(previous, picture) < STILL:
            picture.savev(path, "png", [], [])
            return True
        previous = picture
        time.sleep(0.25)
    return False


def main(argv):
    if len(argv) == 3 and argv[1] in ("shot", "painted"):
        picture = screen()
        picture.savev(argv[2], "png", [], [])
        return 0 if argv[1] == "shot" or painted(picture) else 1
    if len(argv) == 3 and argv[1] == "settled":
        return 0 if settled(argv[2]) else 1
    if len(argv) == 4 and argv[1] == "differ":
        a, b = (GdkPixbuf.Pixbuf.new_from_file(p) for p in argv[2:])
        print(f"{differ(a, b):.4f}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
