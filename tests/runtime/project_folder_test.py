"""KX_Sim plays the project of its working directory, else the one in its executable's folder (a
packaged game started by its path from anywhere); with neither it names the files it looked for."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

TITLE = "Kelvara Engine™"
MODULES = Path(os.environ.get("KX_BIN", ".")).resolve().parent / "tests" / "modules"
LOBBY = Path(os.environ.get("KX_BIN", ".")).resolve() / "modules" / "Lobby.so"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "project-folder"
CLEAR = (124, 124, 124)
RED = [{"name": "Glow", "color": [1, 0, 0], "emission": 1}]


def red(p):
    return p[0] > 150 and p[1] < 40 and p[2] < 40


def make_package(folder, shapes, module=True):
    """A packaged game: its player named after the folder, a start level with shapes and (when
    asked) the probe module, which writes "module-done" into its working directory."""
    folder.mkdir(parents=True)
    (folder / (folder.name + "PS.json")).write_text(json.dumps({"OLevel": "Main"}))
    (folder / "Levels").mkdir()
    level = {"ABI": "Build/lobby_probe.so" if module else "", "materials": RED, "shadowMapSize": 1024,
             "shapes": shapes, "version": 0}
    (folder / "Levels" / "Main.json").write_text(json.dumps(level))
    xharness.give_ui_document(folder, "Main")
    if module:
        (folder / "Code" / "Build").mkdir(parents=True)
        shutil.copy(MODULES / "lobby_probe.so", folder / "Code" / "Build")
        shutil.copy(LOBBY, folder / "Code" / "Build")
    xharness.make_runnable_folder(folder)
    shutil.copy2(xharness.binary("KX_Sim"), folder / folder.name)
    return folder


class ProjectFolder(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(os.path.realpath(self.tmp.name))
        self.boxes = FakeBoxes()
        OUT.mkdir(parents=True, exist_ok=True)

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def play(self, args, cwd, until, name):
        """Runs the player until its window shows until(image); returns (image, status, stdout, stderr)."""
        with Display() as d:
            sim = d.start(args, cwd=str(cwd), env=self.boxes.env)
            wid = d.find_window(TITLE, program=sim, timeout=60)
            image = d.wait_for(until, wid=wid, timeout=60)
            image.save_png(OUT / name)
            d.close_window(wid)
            status = sim.wait(timeout=30)
        return image, status, sim.stdout, sim.stderr

    def test_packaged_player_started_by_its_path_plays_its_own_folder(self):
        game = make_package(self.root / "play" / "Hopper", [xharness.unit_cube("Target", (0, 0, 5))])
        elsewhere = self.root / "elsewhere"
        elsewhere.mkdir()
        cases = [
            ("absolute path from another folder", [str(game / "Hopper")], elsewhere),
            ("relative path from the folder above", ["Hopper/Hopper"], game.parent),
        ]
        for name, args, cwd in cases:
            with self.subTest(name):
                done = game / "module-done"
                done.unlink(missing_ok=True)
                image, status, stdout, stderr = self.play(
                    args, cwd, lambda im: done.exists() and red(im.pixel(640, 360)),
                    "started-by-path-%s.png" % name.split()[0])
                self.assertEqual(status, 0, stderr)
                self.assertTrue(red(image.pixel(640, 360)), image.pixel(640, 360))
                self.assertTrue(close_to(image.pixel(5, 5), CLEAR), image.pixel(5, 5))
                # The module ran with the game's folder as its working directory.
                self.assertTrue(done.exists())
                self.assertIn("[KXAPI] probe shut down\n", stdout)
                self.assertNotIn("Failed", stderr)
                self.assertEqual([p.name for p in elsewhere.iterdir()], [])
        self.assertEqual(self.boxes.calls(), [])

    def test_a_project_in_the_working_directory_wins(self):
        # The game has nothing in view; the project of the working directory has its cube ahead.
        game = make_package(self.root / "play" / "Hopper", [xharness.unit_cube("Target", (30, 0, 5))])
        here = make_package(self.root / "Here", [xharness.unit_cube("Target", (0, 0, 5))], module=False)
        image, status, stdout, stderr = self.play([str(game / "Hopper")], here, lambda im: red(im.pixel(640, 360)),
                                                  "working-directory-wins.png")
        self.assertEqual(status, 0, stderr)
        self.assertTrue(red(image.pixel(640, 360)), image.pixel(640, 360))
        self.assertNotIn("[KXAPI]", stdout)  # the game's module is not loaded
        self.assertFalse((game / "module-done").exists())

    def test_no_project_anywhere_names_the_files_looked_for(self):
        empty = self.root / "Nothing"
        empty.mkdir()
        env = dict(os.environ, **self.boxes.env)
        with Display() as d:
            env["DISPLAY"] = d.env["DISPLAY"]
            r = subprocess.run([xharness.binary("KX_Sim")], cwd=empty, env=env, capture_output=True, text=True,
                               timeout=60)
        bin_dir = Path(os.path.realpath(xharness.binary("KX_Sim"))).parent
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn('No project settings file found; looked for "%s", "%s"\n'
                      % (empty / "NothingPS.json", bin_dir / (bin_dir.name + "PS.json")), r.stderr)
        self.assertIn("[Project Settings Read] FATAL ERROR: Can't open project settings\n", r.stderr)
        self.assertEqual(self.boxes.calls(), [["zenity", "--error", "--no-markup", "--title=Project Settings Read",
                                              "--text=Can't open project settings"]])
        self.assertEqual(list(empty.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
