"""Package builds started from KX_Editor's window: ending the editor while cmake runs, a project
whose name holds "&" and "!" packaged, copied elsewhere and played, a module chosen and not saved
packaged with the level, and a compile error's lines in the Build Message."""
import json
import os
import shutil
import stat
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to
from editor_dialogs_test import (START_BUILD, START_SAVE, TITLE, button, choose_folder_button, installation,
                                 make_level, modal_dimmed, panel, text_pixels, wait_until)
from editor_save_test import asking, question_buttons
from package_build_test import GREETER

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "editor-package"
START_EXIT = (START_SAVE[0], START_SAVE[1] - 3 * 26)  # "Exit engine", three rows above "Save"
PLAYER_TITLE = "Kelvara Engine™"
CLEAR = (124, 124, 124)
# The Code Select window's "Code KXAPI" combo and the first file it lists.
CODE_COMBO, CODE_FIRST_FILE = (500, 41), (460, 68)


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
        self.install = installation(self, self.tmp.name)
        OUT.mkdir(parents=True, exist_ok=True)

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def start_build(self, d, project, env, umask=None, before=None):
        """Opens the editor on project, runs before() when given, and builds into the Build folder
        beside the project."""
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
        if before:
            before()
        d.tap(self.wid, "Escape")
        self.wait(lambda im: button(im.pixel(*START_BUILD)))
        self.click(START_BUILD)
        image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)))
        self.click(choose_folder_button(image))
        return project.parent / "Build" / project.name

    def wait(self, predicate, timeout=60):
        image = self.d.wait_for(predicate, wid=self.wid, timeout=timeout)
        if image is not None and not predicate(image):
            image.save_png(OUT / ("failed-%s.png" % self._testMethodName))
        self.assertTrue(image is not None and predicate(image), "the window did not show the expected state")
        return image

    def click(self, point):
        self.d.xdotool("mousemove", "--window", self.wid, *point)
        self.d.xdotool("click", "1")

    def wait_for_build_message(self, name):
        image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and text_pixels(im, 440, 330, 840, 390) > 50,
                          timeout=240)
        image.save_png(OUT / name)
        return image

    def choose_module(self):
        """Picks the one source of the project's Code folder in "Code KXAPI" (nothing is saved)."""
        self.assertEqual(text_pixels(self.d.screenshot(self.wid), 420, 33, 570, 49), 0, "no module chosen yet")
        self.click(CODE_COMBO)
        # The file list covers the "Code of Rml" combo below.
        self.wait(lambda im: not button(im.pixel(560, CODE_FIRST_FILE[1])))
        self.click(CODE_FIRST_FILE)
        # The list has closed and the combo's preview shows the module file chosen.
        self.wait(lambda im: button(im.pixel(560, CODE_FIRST_FILE[1])) and text_pixels(im, 420, 33, 570, 49) > 20)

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

    def test_an_unsaved_module_choice_is_packaged_with_the_level(self):
        project = make_project(self.root / "games" / "Chooser")
        # The level is saved without a module and there is no Main.cpp: only the choice names one.
        (project / "Code" / "Main.cpp").rename(project / "Code" / "Greeter.cpp")
        saved = (project / "Levels" / "Main.json").read_bytes()
        self.assertEqual(json.loads(saved)["ABI"], "")
        with Display() as d:
            package = self.start_build(d, project, self.boxes.env, before=self.choose_module)
            image = self.wait_for_build_message("module-choice-built.png")
            self.assertTrue(wait_until(lambda: (package / "Chooser").is_file(), timeout=10))
            # The choice is unsaved work: closing asks, and Discard leaves the level file alone.
            d.close_window(self.wid)
            self.click(question_buttons(self.wait(asking))[1])
            self.assertEqual(self.editor.wait(timeout=60), 0, self.editor.stderr)
        self.assertEqual(json.loads((package / "Levels" / "Main.json").read_text())["ABI"], "Build/Greeter.so")
        self.assertTrue((package / "Code" / "Build" / "Greeter.so").is_file())
        self.assertEqual((project / "Levels" / "Main.json").read_bytes(), saved, "the project's level is not saved")
        with Display() as d:
            sim = d.start([str(package / "Chooser")], cwd=str(package), env=self.boxes.env)
            wid = d.find_window(PLAYER_TITLE, program=sim, timeout=60)
            self.assertTrue(wait_until(lambda: (package / "module-done").exists(), timeout=60), sim.stderr)
            d.close_window(wid)
            self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
        self.assertIn("[KXAPI] Greeter loaded in Main\n", sim.stdout)

    def test_a_compile_error_shows_its_file_and_line_in_the_build_message(self):
        project = make_project(self.root / "games" / "Broken")
        (project / "Code" / "Main.cpp").write_text('#include "KXAPI.h"\n\nint broken() { return nowhere; }\n')
        with Display() as d:
            self.start_build(d, project, self.boxes.env)
            image = self.wait_for_build_message("compile-error-message.png")
            rows = modal_text_rows(image)
            d.close_window(self.wid)
            self.assertEqual(self.editor.wait(timeout=60), 0, self.editor.stderr)
        log = project / "Build" / "KXAPI" / "Main.log"
        self.assertRegex(log.read_text(), str(project / "Code" / "Main.cpp") + r":3:\d+: error: ")
        # The sentence and the compiler's line, each wrapped over two rows, then the log's path
        # line, as many rows as its length takes (59 characters a row; a break at a word's end may
        # cost one more): the test's temporary folder sets that length.
        path_rows = -(-len("Полный журнал сборки: " + str(log)) // 59)
        self.assertIn(rows, (4 + path_rows, 5 + path_rows), "rows of text in the Build Message")
        self.assertFalse((project.parent / "Build" / "Broken").exists(), "a failed first build leaves no package")


def undimmed_blue(pixel):
    """The modal's own title bar or button, not one dimmed behind it."""
    return pixel[2] > pixel[0] + 50


def modal_text_rows(image):
    """Rows of text (16 pixels each) in the centred modal above its button: the modal's title bar is the
    first undimmed blue row down the window's middle, its button the first below it at the left edge."""
    top = next(y for y in range(150, 600) if undimmed_blue(image.pixel(640, y)))
    columns = [x for x in range(0, image.width, 2) if undimmed_blue(image.pixel(x, top + 2))]
    left, right = columns[0], columns[-1]
    body = next(y for y in range(top, image.height) if not undimmed_blue(image.pixel(640, y)))
    close = next(y for y in range(body, image.height) if undimmed_blue(image.pixel(left + 10, y)))
    lit = [y for y in range(body, close) if any(min(image.pixel(x, y)) > 170 for x in range(left, right))]
    return round((lit[-1] - lit[0] + 1) / 16) if lit else 0

if __name__ == "__main__":
    unittest.main()
