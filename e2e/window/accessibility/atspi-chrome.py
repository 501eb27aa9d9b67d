#!/usr/bin/python3
"""Prints, as JSON, the native chrome that the window shows screen readers over AT-SPI: every
showing window of every application on the session's accessibility bus (dialogs, menus), with
its role, name and the showing nodes inside it (role and name), the web page's own document
left out (atspi-tree.py reads that).

Run with Debian's python3 (python3-gi, gir1.2-atspi-2.0), not a python without gi.
"""
import json
import sys

from atspi_nodes import MAX_DEPTH, Atspi, role_name, showing


def inside(node, depth, out):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None or not showing(child):
            continue
        role = role_name(child)
        if role == "document web":
            continue
        out.append({"role": role, "name": child.get_name() or ""})
        if depth < MAX_DEPTH:
            inside(child, depth + 1, out)
    return out


def main():
    desktop = Atspi.get_desktop(0)
    windows = []
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is None or not showing(window):
                continue
            windows.append({"app": app.get_name() or "", "role": role_name(window),
                            "name": window.get_name() or "", "nodes": inside(window, 0, [])})
    json.dump(windows, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
