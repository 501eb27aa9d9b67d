#!/usr/bin/python3
"""Prints, as JSON, the accessibility tree that the window shows screen readers over AT-SPI.

Reads the applications on the accessibility bus of the session in DBUS_SESSION_BUS_ADDRESS and
prints the subtree of the first web document it finds: for each node its role, name, the
states that matter to a reader (showing, focused), its own text for text nodes, and its
children. Nodes that are not showing are left out with their subtrees. Exit status 2 when no
web document is on the bus (yet).

Run with Debian's python3 (python3-gi, gir1.2-atspi-2.0), not a python without gi.
"""
import json
import sys

from atspi_nodes import MAX_DEPTH, Atspi, role_name

# A page has far fewer characters per node; the limit only keeps the output short.
MAX_TEXT = 200


def own_text(node):
    try:
        text = node.get_text_iface()
    except Exception:
        return None
    if text is None:
        return None
    try:
        return Atspi.Text.get_text(text, 0, MAX_TEXT)
    except Exception:
        return None


def read(node, depth):
    states = node.get_state_set()
    if not states.contains(Atspi.StateType.SHOWING):
        return None
    entry = {
        "role": role_name(node),
        "name": node.get_name() or "",
        "focused": states.contains(Atspi.StateType.FOCUSED),
    }
    text = own_text(node)
    if text:
        entry["text"] = text
    children = []
    if depth < MAX_DEPTH:
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                read_child = read(child, depth + 1)
                if read_child is not None:
                    children.append(read_child)
    entry["children"] = children
    return entry


def find_document(node, depth=0):
    if node is None or depth > MAX_DEPTH:
        return None
    try:
        if role_name(node) == "document web":
            return node
        for i in range(node.get_child_count()):
            found = find_document(node.get_child_at_index(i), depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def main():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        document = find_document(desktop.get_child_at_index(i))
        if document is not None:
            json.dump(read(document, 0), sys.stdout, ensure_ascii=False)
            return 0
    print("no web document on the accessibility bus", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
