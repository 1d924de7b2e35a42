"""KX_Editor in a real window: command line, New and Open, the panels, the assistant connection."""
import hashlib
import os
import socket
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to
from editor_save_test import asking, question_buttons

TITLE = "Kelvara Engine™ 3D"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()))
SCENE = (124, 124, 124)  # the scene view's background
# Points inside the panels (window coordinates).
LIST_FIRST_BUTTON = (12, 41)
CUBE_BUTTON = (18, 311)
ERROR_WINDOW = (1200, 700)
POS_X_FIELD = (1100, 178)
LEVEL_CREATOR_TITLE = (640, 318)


def make_level(project, count):
    subprocess.run([str(xharness.TOOLS / "kx_make_level"), str(project), "Main", str(count)], check=True)
    return Path(project)


def tree(folder):
    """Every file below folder with the digest of its contents."""
    return {str(p.relative_to(folder)): hashlib.sha256(p.read_bytes()).hexdigest()
            for p in Path(folder).rglob("*") if p.is_file()}


def bluish(pixel):
    return pixel[2] > pixel[0] + 25


def panel(pixel):
    """An ImGui window's grey background (translucent over the scene)."""
    return all(55 <= v <= 85 for v in pixel) and max(pixel) - min(pixel) <= 4


def dimmed(pixel):
    """Grey lightened by a modal dialog's overlay."""
    return all(140 <= v <= 190 for v in pixel) and max(pixel) - min(pixel) <= 4


def background(pixel):
    return close_to(pixel, SCENE, 8)


def unlit(pixel):
    """A shape in a level without lights: next to black."""
    return all(v < 30 for v in pixel)


class EditorWindow(unittest.TestCase):
    def setUp(self):
        self.boxes = FakeBoxes()
        self.tmp = tempfile.TemporaryDirectory()
        self.port = xharness.ClosedPort()
        self.install = xharness.editor_installation(Path(self.tmp.name) / "install", self.port.port)

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()
        self.port.close()

    def start(self, d, *args):
        return d.start([str(self.install / "KX_Editor"), *map(str, args)], cwd=self.install, env=self.boxes.env)

    def open(self, d, project, mode="Open"):
        """Starts the editor on the project; returns it and its window."""
        editor = self.start(d, project, mode)
        return editor, d.find_window(TITLE, program=editor, timeout=60)

    def close(self, d, editor, wid):
        d.close_window(wid)
        self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)

    def close_discarding(self, d, editor, wid):
        """Closes with unsaved changes: the editor asks first, and Discard ends it."""
        d.close_window(wid)
        image = d.wait_for(asking, wid=wid)
        self.assertTrue(asking(image), "no question before closing with unsaved changes")
        self.click(d, wid, question_buttons(image)[1])
        self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)

    def click(self, d, wid, point):
        d.xdotool("mousemove", "--window", wid, *point)
        d.xdotool("click", "1")

    def test_bad_command_lines_end_with_the_fatal_box(self):
        project = Path(self.tmp.name) / "p"
        cases = ([], ["--help"], [project], [project, "open"], [project, "NEW"], [project, ""], [project, "Open "])
        with Display() as d:
            for args in cases:
                with self.subTest(args=args):
                    editor = self.start(d, *args)
                    self.assertEqual(editor.wait(timeout=60), 1)
                    fatal = "[Initialization Error] FATAL ERROR: Invalid command line arguments"
                    self.assertIn(fatal, editor.stderr)
                    # One usage line, ahead of the fatal report.
                    lines = editor.stderr.splitlines()
                    self.assertEqual([line for line in lines if line.startswith("usage:")],
                                     ["usage: KX_Editor <project folder> Open|New"], editor.stderr)
                    self.assertLess(lines.index("usage: KX_Editor <project folder> Open|New"), lines.index(fatal))
        calls = self.boxes.calls()
        self.assertEqual(len(calls), len(cases), calls)  # the box is kept: one per start
        self.assertTrue(calls and all(c[0] == "zenity" for c in calls), calls)
        self.assertTrue(all("Invalid command line arguments" in " ".join(c) for c in calls), calls)
        self.assertFalse(project.exists())

    def test_new_opens_the_window_and_writes_nothing(self):
        hostile = "my proj 'q\" $(touch pwned) ; touch pwned2"
        fresh = Path(self.tmp.name) / hostile
        existing = make_level(Path(self.tmp.name) / ("old " + hostile), 2)
        before = tree(existing)
        with Display() as d:
            for project, shot in ((fresh, "editor-new.png"), (existing, "editor-new-over-project.png")):
                with self.subTest(project=project.name):
                    editor, wid = self.open(d, project, "New")
                    self.assertEqual(d.window_geometry(wid), (1280, 720))
                    # Without a level the Level Creator asks for one over the dimmed scene. The dimming
                    # fades in, so the wait covers the empty list too: the panels reach it last.
                    image = d.wait_for(lambda im: bluish(im.pixel(*LEVEL_CREATOR_TITLE)) and
                                       dimmed(im.pixel(600, 200)) and dimmed(im.pixel(*LIST_FIRST_BUTTON)), wid=wid)
                    image.save_png(OUT / shot)
                    self.assertTrue(bluish(image.pixel(*LEVEL_CREATOR_TITLE)), image.pixel(*LEVEL_CREATOR_TITLE))
                    self.assertTrue(dimmed(image.pixel(600, 200)), image.pixel(600, 200))
                    self.assertTrue(dimmed(image.pixel(*LIST_FIRST_BUTTON)))  # empty scene
                    self.close(d, editor, wid)
        self.assertFalse(fresh.exists())
        self.assertEqual(tree(existing), before)
        for name in ("pwned", "pwned2"):
            self.assertFalse((self.install / name).exists())
            self.assertFalse((Path(self.tmp.name) / name).exists())
        self.assertEqual(self.boxes.calls(), [])

    def test_open_shows_the_level_and_creation_adds_to_the_list(self):
        project = make_level(Path(self.tmp.name) / "level 'one'", 0)
        with Display() as d:
            editor, wid = self.open(d, project)
            image = d.wait_for(lambda im: background(im.pixel(600, 400)), wid=wid)
            self.assertTrue(panel(image.pixel(*LIST_FIRST_BUTTON)), image.pixel(*LIST_FIRST_BUTTON))
            self.click(d, wid, CUBE_BUTTON)
            image = d.wait_for(lambda im: bluish(im.pixel(*LIST_FIRST_BUTTON)), wid=wid)
            image.save_png(OUT / "editor-open-cube.png")
            self.assertTrue(bluish(image.pixel(*LIST_FIRST_BUTTON)), image.pixel(*LIST_FIRST_BUTTON))
            self.close_discarding(d, editor, wid)

        project = make_level(Path(self.tmp.name) / "two", 2)
        with Display() as d:
            editor, wid = self.open(d, project)
            image = d.wait_for(lambda im: bluish(im.pixel(*LIST_FIRST_BUTTON)), wid=wid)
            image.save_png(OUT / "editor-open.png")
            self.assertTrue(bluish(image.pixel(*LIST_FIRST_BUTTON)), image.pixel(*LIST_FIRST_BUTTON))
            self.close(d, editor, wid)

    def test_editing_pos_x_in_properties_moves_the_shape(self):
        project = make_level(Path(self.tmp.name) / "move", 1)
        with Display() as d:
            editor, wid = self.open(d, project)
            image = d.wait_for(lambda im: unlit(im.pixel(640, 360)) and background(im.pixel(980, 360)), wid=wid)
            self.assertTrue(unlit(image.pixel(640, 360)), image.pixel(640, 360))  # the box at the origin
            self.assertTrue(background(image.pixel(980, 360)), image.pixel(980, 360))
            self.click(d, wid, LIST_FIRST_BUTTON)
            image = d.wait_for(lambda im: not panel(im.pixel(*POS_X_FIELD)), wid=wid)
            self.click(d, wid, POS_X_FIELD)
            d.key(wid, "ctrl+a")
            d.type_text(wid, "3")
            d.key(wid, "Return")
            image = d.wait_for(lambda im: background(im.pixel(640, 360)) and unlit(im.pixel(980, 360)), wid=wid)
            image.save_png(OUT / "editor-moved.png")
            self.assertTrue(background(image.pixel(640, 360)), image.pixel(640, 360))
            self.assertTrue(unlit(image.pixel(980, 360)), image.pixel(980, 360))
            self.close_discarding(d, editor, wid)

    def test_open_failures_end_with_status_255_and_say_why_in_a_box(self):
        base = Path(self.tmp.name)
        no_level = make_level(base / "nolevel", 0)
        (no_level / "nolevelPS.json").write_text('{\n    "OLevel": ""\n}')
        bad_level = make_level(base / "badlevel", 0)
        (bad_level / "Levels" / "Main.json").write_text("{ not json")
        bad_init = make_level(base / "badinit", 0)
        (bad_init / "badinitOInit.json").write_text("[1, 2")
        cases = [(no_level, "Level Load Error",
                  "Failed to load level: the project settings name no start level: %s/nolevelPS.json" % no_level),
                 (bad_level, "Level Load Error", "Failed to load level: "),
                 (bad_init, "Project Load Error", "Failed to load project resources: ")]
        with Display() as d:
            for project, title, message in cases:
                with self.subTest(project=project.name):
                    self.boxes.record.unlink(missing_ok=True)
                    editor = self.start(d, project, "Open")
                    self.assertEqual(editor.wait(timeout=60), 255)
                    lines = [x for x in editor.stderr.splitlines() if x.strip()]
                    self.assertEqual(len(lines), 1, lines)
                    self.assertTrue(lines[0].startswith(message), lines)
                    self.assertEqual(self.boxes.calls(), [["zenity", "--error", "--no-markup", "--title=" + title,
                                                           "--text=" + lines[0]]])

    def test_unreachable_assistant_shows_the_error_window_without_holding_start_up(self):
        # A trust anchor, so the client gets as far as connecting.
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-keyout", str(self.install / "server.key"),
                        "-out", str(self.install / "server.crt")], check=True, capture_output=True)
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        xharness.write_editor_settings(self.install, listener.getsockname()[1])
        project = make_level(Path(self.tmp.name) / "assist", 0)
        with Display() as d:
            editor = self.start(d, project, "Open")
            # The connection arrives and its handshake is left unanswered.
            listener.settimeout(60)
            peer, _ = listener.accept()
            wid = d.find_window(TITLE, program=editor, timeout=60)
            self.click(d, wid, CUBE_BUTTON)
            image = d.wait_for(lambda im: bluish(im.pixel(*LIST_FIRST_BUTTON)), wid=wid)
            self.assertTrue(bluish(image.pixel(*LIST_FIRST_BUTTON)), "the frame loop must run meanwhile")
            # The editor is still waiting for the server's answer.
            peer.setblocking(False)
            try:
                while peer.recv(65536):
                    pass
                still_waiting = False
            except BlockingIOError:
                still_waiting = True
            self.assertTrue(still_waiting, "the handshake ended before the window responded")
            self.assertFalse(panel(image.pixel(*ERROR_WINDOW)), image.pixel(*ERROR_WINDOW))
            peer.close()
            listener.close()
            image = d.wait_for(lambda im: panel(im.pixel(*ERROR_WINDOW)), wid=wid)
            image.save_png(OUT / "editor-assistant-error.png")
            self.assertTrue(panel(image.pixel(*ERROR_WINDOW)), image.pixel(*ERROR_WINDOW))
            self.close_discarding(d, editor, wid)

    def test_a_port_without_a_server_shows_the_error_window(self):
        project = make_level(Path(self.tmp.name) / "plain", 0)
        with Display() as d:
            editor, wid = self.open(d, project)
            image = d.wait_for(lambda im: panel(im.pixel(*ERROR_WINDOW)), wid=wid)
            image.save_png(OUT / "editor-error-window.png")
            self.assertTrue(panel(image.pixel(*ERROR_WINDOW)), image.pixel(*ERROR_WINDOW))
            self.close(d, editor, wid)


if __name__ == "__main__":
    unittest.main()
