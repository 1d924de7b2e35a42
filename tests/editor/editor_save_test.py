"""KX_Editor never loses work silently, in a real window: refused saves show the writer's message
and keep the old files, the Level Creator keeps the editor on a file error, a focused text field
keeps its keys, and the Build Message shows the package build's Russian text."""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes
from editor_dialogs_test import (CENTRE, CREATOR_CREATE, CREATOR_FIELD, LIST_ROW, START_BUILD, START_SAVE, TITLE,
                                 button, modal_dimmed, panel, refusal_pixels, text_pixels, wait_until)

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "save"
NAME_FIELD = (1128, 65)  # the Properties window's Name field
MOVE_RADIO, LOCAL_RADIO = (169, 41), (169, 67)  # the Gizmo window's radio buttons
START_NEW_LEVEL = (639, 318)
CREATOR_CANCEL = (561, 394)
BROWSER_CANCEL = (395, 541)
# Starts the editor with the file-size limit set low and SIGXFSZ ignored, so writes beyond it fail
# as on a full disk (a read-only folder does not stop root).
LIMITED = ("import os, resource, signal, sys\n"
           "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
           "resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))\n"
           "os.execv(sys.argv[1], sys.argv[1:])\n")


def active_radio(pixel):
    return pixel[2] > 200 and pixel[0] > 100


def dialog_box(image):
    """Left, top, right and bottom of the centred modal: the dark window on the dimmed screen."""
    row = [max(image.pixel(x, CENTRE[1])) < 110 for x in range(image.width)]
    left, right = row.index(True), len(row) - 1 - row[::-1].index(True)
    column = [max(image.pixel(left + 4, y)) < 110 or button(image.pixel(left + 4, y)) for y in range(image.height)]
    top = column.index(True)
    bottom = top + column[top:].index(False)
    return left, top, right, bottom


def close_button(image):
    """The centre of the modal's one button, its last row of blue."""
    left, top, right, bottom = dialog_box(image)
    x = left + 14
    rows = [y for y in range(top + 24, bottom) if button(image.pixel(x, y))]
    return x, (min(rows) + max(rows)) // 2


class EditorSave(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        port = xharness.ClosedPort()
        self.addCleanup(port.close)
        self.install = xharness.editor_installation(Path(self.tmp.name) / "install", port.port)
        self.boxes = FakeBoxes()
        self.addCleanup(self.boxes.cleanup)
        self.project = Path(self.tmp.name) / "saved project"
        subprocess.run([str(xharness.TOOLS / "kx_make_level"), str(self.project), "Main", "1"], check=True)
        self.level = self.project / "Levels" / "Main.json"
        OUT.mkdir(parents=True, exist_ok=True)

    def open(self, d, wrapper=(), mode="Open"):
        self.d = d
        self.editor = d.start(list(wrapper) + [str(self.install / "KX_Editor"), str(self.project), mode],
                              cwd=self.install, env=self.boxes.env)
        self.wid = d.find_window(TITLE, program=self.editor, timeout=60)
        self.wait(lambda im: panel(im.pixel(1100, 300)) or modal_dimmed(im.pixel(200, 200)), "started")
        d.xdotool("windowfocus", "--sync", self.wid)

    def wait(self, predicate, name, timeout=60):
        image = self.d.wait_for(predicate, wid=self.wid, timeout=timeout)
        if image is not None:
            image.save_png(OUT / (name + ".png"))
        self.assertTrue(image is not None and predicate(image), "%s.png does not show what it should" % name)
        return image

    def click(self, point):
        """A quick click; the editor takes it, and what follows it, in the order they came."""
        self.d.xdotool("mousemove", "--window", self.wid, *point)
        self.d.xdotool("click", "1")

    def key(self, *keys):
        """Taps each key: pressed and released at once."""
        self.d.tap(self.wid, *keys)

    def ctrl_s(self):
        self.d.tap(self.wid, "ctrl+s")

    def close(self):
        self.d.close_window(self.wid)
        self.assertEqual(self.editor.wait(timeout=60), 0, self.editor.stderr)

    def test_refused_saves_are_shown_and_keep_the_level_file(self):
        # A second shape without vertices: the level writer refuses it.
        level = json.loads(self.level.read_text())
        hollow = dict(level["shapes"][0], name="Hollow", vert=[], VColors=[], meshId=99)
        level["shapes"].append(hollow)
        self.level.write_text(json.dumps(level, indent=2))
        old = self.level.read_bytes()
        with Display() as d:
            self.open(d, wrapper=(sys.executable, "-c", LIMITED))
            self.wait(lambda im: button(im.pixel(*LIST_ROW(1))), "two-shapes")
            self.ctrl_s()
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)), "refused-geometry")
            left, top, right, bottom = dialog_box(image)
            self.assertGreater(text_pixels(image, left, top + 24, right, bottom - 30), 100)
            self.assertEqual(self.level.read_bytes(), old)
            self.assertTrue(self.editor.running())

            # Closed, then the hollow shape goes with Delete (no text field has the keyboard).
            self.click(close_button(image))
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)), "refusal-closed")
            self.click(LIST_ROW(1))
            self.key("Delete")
            self.wait(lambda im: button(im.pixel(*LIST_ROW(0))) and not button(im.pixel(*LIST_ROW(1))), "deleted")

            # The level text is beyond the file-size limit: the write fails as on a full disk.
            self.ctrl_s()
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)), "refused-write")
            self.assertEqual(self.level.read_bytes(), old)
            self.assertEqual(sorted(p.name for p in self.level.parent.iterdir()), ["Main.json"])

            # Room again: a good save writes the level and shows nothing.
            subprocess.run(["prlimit", "--pid", str(self.editor.proc.pid), "--fsize=unlimited"], check=True)
            self.click(close_button(image))
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)), "write-refusal-closed")
            self.ctrl_s()
            self.assertTrue(wait_until(lambda: self.level.read_bytes() != old))
            self.assertEqual([s["name"] for s in json.loads(self.level.read_text())["shapes"]], ["Box 0"])
            # The saving frame has passed once the window shows the selection cleared by Esc.
            self.key("Escape")
            image = self.wait(lambda im: button(im.pixel(*START_NEW_LEVEL)), "saved")
            self.assertFalse(modal_dimmed(image.pixel(200, 200)))
            self.close()
        errors = [line for line in self.editor.stderr.splitlines() if line.startswith("Save failed: ")]
        self.assertEqual(errors[0], "Save failed: Cannot save shape with incomplete mesh geometry: Hollow")
        self.assertIn("Save failed: Failed to write level file: Main", errors)

    def test_text_fields_keep_delete_and_the_mode_keys(self):
        with Display() as d:
            self.open(d)
            self.click(LIST_ROW(0))
            self.wait(lambda im: button(im.pixel(*NAME_FIELD)), "selected")
            self.click(NAME_FIELD)
            self.key("Home", "Delete", "3", "1")
            self.key("Return")  # the field gives the keyboard back
            image = self.wait(lambda im: button(im.pixel(*LIST_ROW(0))), "typed-name")
            self.assertTrue(active_radio(image.pixel(*MOVE_RADIO)), image.pixel(*MOVE_RADIO))
            self.assertTrue(active_radio(image.pixel(*LOCAL_RADIO)), image.pixel(*LOCAL_RADIO))  # not Scale
            before = self.level.read_bytes()
            self.ctrl_s()
            self.assertTrue(wait_until(lambda: self.level.read_bytes() != before))
            self.assertEqual([s["name"] for s in json.loads(self.level.read_text())["shapes"]], ["31ox 0"])
            # Without a focused field the same keys act on the scene.
            self.click(LIST_ROW(0))
            self.key("3")
            image = self.wait(lambda im: not active_radio(im.pixel(*LOCAL_RADIO)), "scale-mode")
            self.key("Delete")
            self.wait(lambda im: not button(im.pixel(*LIST_ROW(0))), "shape-deleted")
            self.close()

    def test_the_level_creator_keeps_the_editor_on_a_file_error(self):
        with Display() as d:
            self.open(d)
            self.wait(lambda im: button(im.pixel(*LIST_ROW(0))), "opened")
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_NEW_LEVEL)), "start-menu")
            self.click(START_NEW_LEVEL)
            self.wait(lambda im: modal_dimmed(im.pixel(200, 200)), "creator")
            self.click(CREATOR_FIELD)
            self.d.xdotool("type", "--window", self.wid, "--delay", "5", "L" * 300)
            self.click(CREATOR_CREATE)
            image = self.wait(lambda im: refusal_pixels(im, 400, 380, 880, 440) > 20, "creator-refused")
            self.assertTrue(self.editor.running())
            self.assertEqual(sorted(p.name for p in self.level.parent.iterdir()), ["Main.json"])
            # Cancel goes back to the open level and its scene.
            self.click(CREATOR_CANCEL)
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)) and button(im.pixel(*LIST_ROW(0))),
                      "creator-cancelled")
            self.close()
        self.assertNotIn("FATAL", self.editor.stderr)

    def test_the_build_message_shows_russian_text(self):
        # A file where the package folder must go: its creation fails with a Russian message.
        (self.project.parent / "Build").write_text("not a folder")
        with Display() as d:
            self.open(d)
            self.wait(lambda im: button(im.pixel(*LIST_ROW(0))), "opened")
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_BUILD)), "start-menu")
            self.click(START_BUILD)
            self.wait(lambda im: modal_dimmed(im.pixel(200, 200)), "build-browser")
            self.click(BROWSER_CANCEL)  # the folder browser closes; the message comes up
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and not button(im.pixel(*BROWSER_CANCEL)),
                              "build-message-russian")
            left, top, right, bottom = dialog_box(image)
            # "Не удалось ...": the first six 8-pixel glyph cells hold five different letters and a
            # space; shown as "?? ????" they would hold two patterns.
            cells = {tuple(min(image.pixel(x, y)) > 170 for y in range(top + 24, top + 50)
                           for x in range(left + 8 + 8 * i, left + 16 + 8 * i)) for i in range(6)}
            self.assertGreaterEqual(len(cells), 5)
            self.close()


if __name__ == "__main__":
    unittest.main()
