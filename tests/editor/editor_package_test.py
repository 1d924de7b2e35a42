"""Package builds started from KX_Editor's window: ending the editor while cmake runs, and a
project whose name holds "&" and "!" packaged, copied elsewhere and played."""
import json
import os
import shutil
import stat
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to
from editor_dialogs_test import (BROWSER_CHOOSE_FOLDER, START_BUILD, START_SAVE, TITLE, button, installation,
                                 make_level, modal_dimmed, panel, text_pixels, wait_until)
from package_build_test import GREETER

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "editor-package"
START_EXIT = (START_SAVE[0], START_SAVE[1] - 3 * 26)  # "Exit engine", three rows above "Save"
PLAYER_TITLE = "Kelvara Engine™"
CLEAR = (124, 124, 124)


def make_project(folder):
    """A one-level project whose level names its shape type by name and shows a document, with
    the Greeter module as Main.cpp."""
    project = make_level(folder, 1)
    (project / (project.name + "OInit.json")).write_text(json.dumps({"shapes": [], "version": 0}))
    (project / "Code" / "ui").mkdir(parents=True, exist_ok=True)
    (project / "Code" / "ui" / "Menu.rml").write_text("<rml><head></head><body></body></rml>\n")
    (project / "Code" / "Main.cpp").write_text(GREETER)
    level_file = project / "Levels" / "Main.json"
    level = json.loads(level_file.read_text())
    level["UIPath"] = "ui/Menu.rml"
    for shape in level["shapes"]:
        shape["type"] = "Cube"
        shape["position"] = [0, 0, 5]  # in front of the player's camera
    level_file.write_text(json.dumps(level, indent=4, sort_keys=True))
    return project


class EditorPackage(unittest.TestCase):
    def setUp(self):
        self.boxes = FakeBoxes()
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        self.install = installation(self.tmp.name)
        OUT.mkdir(parents=True, exist_ok=True)

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def start_build(self, d, project, env, umask=None):
        """Opens the editor on project and builds into the Build folder beside it."""
        previous = os.umask(umask) if umask is not None else None
        try:
            self.editor = d.start([str(self.install / "KX_Editor"), str(project), "Open"], cwd=self.install,
                                  env=env)
        finally:
            if previous is not None:
                os.umask(previous)
        self.wid = d.find_window(TITLE, program=self.editor, timeout=60)
        self.d = d
        self.wait(lambda im: panel(im.pixel(1100, 300)))
        d.xdotool("windowfocus", "--sync", self.wid)
        d.xdotool("keydown", "--window", self.wid, "Escape")
        time.sleep(0.15)
        d.xdotool("keyup", "--window", self.wid, "Escape")
        self.wait(lambda im: button(im.pixel(*START_BUILD)))
        self.click(START_BUILD)
        self.wait(lambda im: modal_dimmed(im.pixel(200, 200)))
        self.click(BROWSER_CHOOSE_FOLDER)
        return project.parent / "Build" / project.name

    def wait(self, predicate, timeout=30):
        image = self.d.wait_for(predicate, wid=self.wid, timeout=timeout)
        if image is not None and not predicate(image):
            image.save_png(OUT / ("failed-%s.png" % self._testMethodName))
        self.assertTrue(image is not None and predicate(image), "the window did not show the expected state")
        return image

    def click(self, point):
        self.d.xdotool("mousemove", "--window", self.wid, *point)
        self.d.xdotool("click", "1")
        time.sleep(0.2)

    def assert_no_working_folders(self, output):
        self.assertEqual([p.name for p in output.iterdir() if p.name.startswith(".")], [])

    def test_exit_engine_during_a_slow_build_finishes_the_package(self):
        project = make_project(self.root / "games" / "slow")
        # A second level: the build reads it (and looks its shape types up) after the editor ended.
        shutil.copy(project / "Levels" / "Main.json", project / "Levels" / "Second.json")
        # A stand-in cmake that marks each run and sleeps before the real one does the work.
        tools = self.root / "slow-cmake"
        tools.mkdir()
        runs = self.root / "cmake-runs"
        (tools / "cmake").write_text('#!/bin/sh\necho run >> "%s"\nsleep 2\nexec %s "$@"\n'
                                     % (runs, shutil.which("cmake")))
        (tools / "cmake").chmod(0o755)
        env = dict(self.boxes.env, PATH=str(tools) + ":" + self.boxes.env["PATH"])
        with Display() as d:
            package = self.start_build(d, project, env)
            self.assertTrue(wait_until(runs.exists, timeout=60), "cmake was not started")
            # The browser has closed and the start menu is back; "Exit engine" while cmake sleeps.
            self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)) and button(im.pixel(*START_EXIT)))
            self.click(START_EXIT)
            status = self.editor.wait(timeout=300)
        self.assertEqual(status, 0, self.editor.stderr)
        self.assertNotIn("AddressSanitizer", self.editor.stderr)
        self.assertNotIn("runtime error", self.editor.stderr)
        self.assertIn("Package build: Сборка завершена: ", self.editor.stderr)
        self.assertEqual(len(runs.read_text().split()), 4, "configure and build ran for both levels")
        self.assertTrue((package / "slow").is_file())
        self.assertTrue((package / "Code" / "Build" / "Main.so").is_file())
        for name, module in (("Main", "Build/Main.so"), ("Second", "Build/Second.so")):
            level = json.loads((package / "Levels" / (name + ".json")).read_text())
            self.assertEqual(level["ABI"], module)
            self.assertEqual([s["name"] for s in level["shapes"]], ["Box 0"])
        self.assert_no_working_folders(package.parent)

    def test_rock_and_roll_packages_with_the_umask_and_plays_elsewhere(self):
        project = make_project(self.root / "games" / "Rock & Roll!")
        with Display() as d:
            package = self.start_build(d, project, self.boxes.env, umask=0o027)
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and text_pixels(im, 440, 330, 840, 390) > 50,
                              timeout=240)
            image.save_png(OUT / "rock-and-roll-built.png")
            self.assertTrue(wait_until(lambda: (package / "Rock & Roll!").is_file(), timeout=10),
                            self.editor.stdout if not self.editor.running() else "")
            d.close_window(self.wid)
            self.assertEqual(self.editor.wait(timeout=60), 0, self.editor.stderr)
        self.assertNotIn("недопустимые для CMake", self.editor.stderr)
        self.assertEqual(stat.S_IMODE(package.stat().st_mode), 0o750)
        self.assert_no_working_folders(package.parent)

        elsewhere = self.root / "elsewhere" / "Rock & Roll!"
        shutil.copytree(package, elsewhere, symlinks=True)
        shutil.rmtree(package)
        with Display() as d:
            sim = d.start([str(elsewhere / "Rock & Roll!")], cwd=str(elsewhere), env=self.boxes.env)
            wid = d.find_window(PLAYER_TITLE, program=sim, timeout=60)
            image = d.wait_for(lambda im: (elsewhere / "module-done").exists() and close_to(im.pixel(2, 2), CLEAR)
                               and not close_to(im.pixel(640, 420), CLEAR), wid=wid, timeout=60)
            image.save_png(OUT / "rock-and-roll-plays.png")
            d.close_window(wid)
            status = sim.wait(timeout=30)
        self.assertEqual(status, 0, sim.stderr)
        # The level's box at z = 5 covers the middle of the view.
        self.assertFalse(close_to(image.pixel(640, 420), CLEAR), image.pixel(640, 420))
        self.assertIn("[KXAPI] Greeter loaded in Main\n", sim.stdout)
        self.assertIn("[KXAPI] Greeter first frame\n", sim.stdout)


if __name__ == "__main__":
    unittest.main()
