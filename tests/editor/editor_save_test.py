"""KX_Editor never loses work or fails silently, in a real window: closing with unsaved changes
asks first (Save, Discard, Cancel), a save that works says so for a moment, refused saves show
the writer's message and keep the old files, "Exit to menu" without a launcher shows why, the
Level Creator keeps the editor on a file error, a focused text field keeps its keys, and the
Build Message shows the package build's Russian text."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes
from editor_dialogs_test import (CENTRE, CREATOR_CREATE, CREATOR_FIELD, CUBE_BUTTON, LIST_ROW, START_BUILD, START_SAVE,
                                 TITLE, asking, button, dialog_box, modal_dimmed, panel, question_buttons,
                                 refusal_pixels, text_pixels, wait_until)

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "save"
NAME_FIELD = (1128, 65)  # the Properties window's Name field
MOVE_RADIO, LOCAL_RADIO = (169, 41), (169, 67)  # the Gizmo window's radio buttons
START_NEW_LEVEL = (639, 318)
CREATOR_CANCEL = (561, 394)
BROWSER_CANCEL = (395, 541)
START_EXIT, START_EXIT_TO_MENU = (700, 266), (700, 292)  # right of the labels
NOTICE = (640, 172)
# Starts the editor with the file-size limit set low and SIGXFSZ ignored, so writes beyond it fail
# as on a full disk (a read-only folder does not stop root).
LIMITED = ("import os, resource, signal, sys\n"
           "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
           "resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))\n"
           "os.execv(sys.argv[1], sys.argv[1:])\n")


def active_radio(pixel):
    return pixel[2] > 200 and pixel[0] > 100


def modal_text(image):
    """Text pixels in the centred modal, 0 while none is shown."""
    if not any(max(image.pixel(x, CENTRE[1])) < 110 for x in range(image.width)):
        return 0
    left, top, right, bottom = dialog_box(image)
    return text_pixels(image, left, top + 24, right, bottom - 30)


def close_button(image):
    """The centre of the modal's one button, its last row of blue."""
    left, top, right, bottom = dialog_box(image)
    x = left + 14
    rows = [y for y in range(top + 24, bottom) if button(image.pixel(x, y))]
    return x, (min(rows) + max(rows)) // 2


def notice_shown(image):
    """The saved notice's green behind its text, centred below the top panels."""
    p = image.pixel(*NOTICE)
    return p[1] > p[0] + 30 and p[1] > p[2] + 15


def shape_names(level):
    return [s["name"] for s in json.loads(level.read_text())["shapes"]]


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

    def ends(self):
        self.assertEqual(self.editor.wait(timeout=60), 0, self.editor.stderr)

    def close(self):
        self.d.close_window(self.wid)
        self.ends()

    def ask(self, name):
        """Closes the window as a window manager does, with unsaved changes: the editor asks
        instead of ending. The question's Save, Discard and Cancel buttons."""
        self.d.close_window(self.wid)
        image = self.wait(asking, name)
        self.assertTrue(self.editor.running())
        return question_buttons(image)

    def close_discarding(self):
        self.click(self.ask("close-question")[1])
        self.ends()

    def add_cube(self, rows):
        self.click(CUBE_BUTTON)
        self.wait(lambda im: button(im.pixel(*LIST_ROW(rows - 1))), "%s-shapes-%d" % (self._testMethodName, rows))

    def test_close_with_changes_asks_and_each_answer_does_its_part(self):
        old = self.level.read_bytes()
        with Display() as d:
            self.open(d)
            self.add_cube(2)
            save, discard, cancel = self.ask("question")
            self.assertGreater(modal_text(d.screenshot(self.wid)), 200)
            # Cancel: back to the editor, the work still there and still unsaved.
            self.click(cancel)
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)) and button(im.pixel(*LIST_ROW(1))),
                      "cancelled")
            self.assertTrue(self.editor.running())
            self.assertEqual(self.level.read_bytes(), old)
            # Discard: the editor ends and the level stays as it was on disk.
            save, discard, cancel = self.ask("asked-again")
            self.click(discard)
            self.ends()
            self.assertEqual(self.level.read_bytes(), old)

            # Save: both files are written, then the editor ends.
            self.open(d)
            self.add_cube(2)
            save, discard, cancel = self.ask("question-to-save")
            self.click(save)
            self.ends()
            self.assertEqual(len(shape_names(self.level)), 2)

            # Nothing unsaved: the close button ends the editor at once.
            self.open(d)
            self.close()

    def test_exit_engine_asks_too(self):
        with Display() as d:
            self.open(d)
            self.add_cube(2)
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_EXIT)), "start-menu")
            self.click(START_EXIT)
            image = self.wait(asking, "exit-engine-question")
            save, discard, cancel = question_buttons(image)
            self.click(discard)
            self.ends()
        self.assertEqual(len(shape_names(self.level)), 1)

    def test_a_save_that_fails_keeps_the_editor_and_its_work(self):
        with Display() as d:
            self.open(d)
            self.add_cube(2)
            # The level's folder gives way to a file: the level cannot be written.
            levels = self.project / "Levels"
            shutil.move(levels, self.project / "Levels.kept")
            levels.write_text("in the way")
            save, discard, cancel = self.ask("question-before-failure")
            self.click(save)
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and question_buttons(im) is None,
                              "save-failed")
            self.assertTrue(self.editor.running())
            self.click(close_button(image))
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)) and button(im.pixel(*LIST_ROW(1))),
                      "failure-closed")
            # Room again: Save now writes and ends.
            levels.unlink()
            shutil.move(self.project / "Levels.kept", levels)
            save, discard, cancel = self.ask("question-after-failure")
            self.click(save)
            self.ends()
        self.assertEqual(len(shape_names(self.level)), 2)
        self.assertIn("Save failed:", self.editor.stderr)

    def test_a_save_that_works_shows_its_files_for_a_moment(self):
        with Display() as d:
            self.open(d)
            self.add_cube(2)
            self.ctrl_s()
            image = self.wait(notice_shown, "saved-notice")
            self.assertGreater(text_pixels(image, 520, 160, 760, 184), 100)
            self.assertFalse(modal_dimmed(image.pixel(200, 200)))  # not a modal
            self.assertEqual(len(shape_names(self.level)), 2)
            self.wait(lambda im: not notice_shown(im), "saved-notice-gone", timeout=15)
            # Saved: closing ends at once.
            self.close()

    def test_exit_to_menu_without_a_launcher_shows_the_failure(self):
        with Display() as d:
            self.open(d)
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_EXIT_TO_MENU)), "start-menu-launcher")
            self.click(START_EXIT_TO_MENU)
            # The screen dims a frame before the modal shows: wait for its text.
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and modal_text(im) > 200, "launcher-failed")
            self.assertTrue(self.editor.running())
            self.click(close_button(image))
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)), "launcher-failure-closed")
            self.close()
        self.assertIn("Failed to start", self.editor.stderr)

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
            self.close_discarding()  # the deletion is not saved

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
