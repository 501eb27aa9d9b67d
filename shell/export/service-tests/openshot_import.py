"""Reads a timeline with OpenShot's own importers (Final Cut Pro XML or EDL), headless.

Usage: python3 openshot_import.py xml|edl FILE FPS MEDIA_FOLDER

OpenShot's importers are functions of its window: this gives them the least of the application
they touch (the project's frame rate and layers, the store their Clip, Track and File objects
save into, a window whose refresh does nothing) and answers their file dialog with FILE. Its
missing-file search is told the media folder, as a user would answer its dialog. Prints the
clips it created, in the order it saved them, as JSON: title, position, start, end (seconds) and
the file each reads.
"""

import json
import os
import sys

OPENSHOT = "/usr/lib/python3/dist-packages/openshot_qt"
sys.path.insert(0, OPENSHOT)
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from PyQt5.QtWidgets import QApplication, QFileDialog, QMessageBox  # noqa: E402


def main():
    kind, path, fps, media = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]

    class Store:
        def __init__(self):
            self.data = {"fps": {"num": fps, "den": 1}, "layers": [{"number": 0}], "files": [],
                         "clips": []}
            self.current_filepath = None
            self.next_id = 0

        def get(self, key):
            return self.data.get(key[0] if isinstance(key, list) else key)

        def generate_id(self):
            self.next_id += 1
            return "ID%04d" % self.next_id

    class Updates:
        def __init__(self, store):
            self.store = store

        def insert(self, key, data):
            self.store.data[key[0]].append(data)

        def update(self, key, data):
            items = self.store.data[key[0]]
            for i, item in enumerate(items):
                if item.get("id") == key[1]["id"]:
                    items[i] = data

    class Nothing:
        """A window part whose signals and calls do nothing."""

        def __getattr__(self, name):
            return Nothing()

        def __call__(self, *args, **kwargs):
            return 0

    class App(QApplication):
        pass

    app = App([])
    app.project = Store()
    app.updates = Updates(app.project)
    app.window = Nothing()
    app._tr = lambda text: text

    QFileDialog.getOpenFileName = staticmethod(lambda *args, **kwargs: (path, ""))

    def refuse_dialog(*args, **kwargs):
        raise SystemExit("OpenShot asked for a missing file: %r" % (args,))

    QMessageBox.warning = staticmethod(refuse_dialog)

    from windows.views import find_file

    find_file.known_paths.append(media)
    if kind == "xml":
        from classes.importers.final_cut_pro import import_xml

        import_xml()
    else:
        from classes.importers.edl import import_edl

        import_edl()

    files = {f["id"]: f["path"] for f in app.project.data["files"]}
    clips = [
        {
            "title": clip["title"],
            "position": clip["position"],
            "start": clip["start"],
            "end": clip["end"],
            "path": files.get(clip["file_id"]),
            "layer": clip["layer"],
        }
        for clip in app.project.data["clips"]
    ]
    print(json.dumps(clips, ensure_ascii=False))


main()
