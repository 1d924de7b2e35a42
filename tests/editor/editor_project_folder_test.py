"""KX_Editor takes the project folder in every form a shell gives it: with a trailing slash, ".",
"./name" and absolute. Each opens the project and saves its files under the folder's own name."""
import json
import os
import shutil
import tempfile
import unittest
from pathlib import Path

import editor_dialogs_test
from xharness import Display, FakeBoxes
from editor_dialogs_test import (CREATOR_CREATE, CREATOR_FIELD, LIST_ROW, TITLE, button, creator_shown, installation,
                                 make_level, panel, wait_until)

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "editor-project-folder"


class ProjectFolderForms(unittest.TestCase):
    def setUp(self):
        self.boxes = FakeBoxes()
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(os.path.realpath(self.tmp.name))
        self.install = installation(self, self.root)
        OUT.mkdir(parents=True, exist_ok=True)

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def run_editor(self, argument, mode, cwd, ready, act, name):
        """Starts the editor with the folder argument in cwd, waits for ready(image), runs act(),
        takes a screenshot and closes the window; returns the exit status."""
        with Display() as d:
            self.d = d
            editor = d.start([str(self.install / "KX_Editor"), argument, mode], cwd=str(cwd), env=self.boxes.env)
            self.wid = d.find_window(TITLE, program=editor, timeout=60)
            image = d.wait_for(ready, wid=self.wid, timeout=30)
            image.save_png(OUT / name)
            self.assertTrue(ready(image), "the editor did not open the project")
            d.xdotool("windowfocus", "--sync", self.wid)
            act()
            d.close_window(self.wid)
            status = editor.wait(timeout=60)
        self.assertNotIn("FATAL", editor.stderr)
        return status

    # The dialogs' clicks, typing, key presses and Ctrl+S (which waits for the object-init file to change).
    click = editor_dialogs_test.EditorDialogs.click
    type = editor_dialogs_test.EditorDialogs.type
    key = editor_dialogs_test.EditorDialogs.key
    save_with_ctrl_s = editor_dialogs_test.EditorDialogs.save_with_ctrl_s

    def test_every_form_opens_the_project_and_saves_under_its_name(self):
        games = self.root / "games"
        cases = [
            ("trailing slash", "Hopper/", games),
            ("dot", ".", games / "Hopper"),
            ("dot slash", "./Hopper", games),
            ("absolute with a trailing slash", str(games / "Hopper") + "/", self.install),
        ]
        for name, argument, cwd in cases:
            with self.subTest(name):
                shutil.rmtree(games, ignore_errors=True)
                project = make_level(games / "Hopper", 1)
                oinit = project / "HopperOInit.json"
                self.assertFalse(oinit.exists())
                status = self.run_editor(argument, "Open", cwd, lambda im: panel(im.pixel(1100, 300)) and
                                         button(im.pixel(*LIST_ROW(0))), lambda: self.save_with_ctrl_s(oinit),
                                         "open-%s.png" % name.replace(" ", "-"))
                self.assertEqual(status, 0)
                self.assertEqual(json.loads(oinit.read_text())["version"], 0)
                self.assertEqual(sorted(p.name for p in project.iterdir() if p.is_file()),
                                 ["HopperOInit.json", "HopperPS.json"])
                self.assertEqual(sorted(p.name for p in games.iterdir()), ["Hopper"])

    def test_a_new_project_with_a_trailing_slash_names_its_files_after_the_folder(self):
        games = self.root / "games"
        games.mkdir()

        def create_level():
            self.click(CREATOR_FIELD)
            self.type("First")
            self.click(CREATOR_CREATE)
            self.assertTrue(wait_until((games / "Fresh" / "FreshPS.json").exists))

        status = self.run_editor("Fresh/", "New", games, creator_shown, create_level, "new-trailing-slash.png")
        self.assertEqual(status, 0)
        self.assertEqual(json.loads((games / "Fresh" / "FreshPS.json").read_text()), {"OLevel": "First"})
        self.assertFalse((games / "Fresh" / "PS.json").exists())


if __name__ == "__main__":
    unittest.main()
