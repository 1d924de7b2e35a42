"""KX_Editor on a project whose material texture is a stand-in (a run-length HDR file cut after a
scan-line header, a FIFO, a device, a folder), and started from an installation whose interface font is
one: the project opens, shows the checker and closes; the bad font ends start-up with its box."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™ 3D"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()))
INTERFACE_FONT = "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf"
CUT_HDR = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 16\n\x02\x02\x00\x10"


def magenta(p):
    return p[0] > 90 and p[2] > 90 and p[1] < 40


class UnusableNamedFiles(unittest.TestCase):
    def setUp(self):
        self.base = Path(tempfile.mkdtemp(prefix="kx-editor-unusable-files-")).resolve()
        self.addCleanup(shutil.rmtree, self.base, True)
        self.boxes = FakeBoxes()
        self.addCleanup(self.boxes.cleanup)
        # The assistant connection goes to a closed port of the test's own.
        self.port = xharness.ClosedPort()
        self.addCleanup(self.port.close)
        self.display = Display()
        self.display.__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def make_project(self):
        project = xharness.make_project(self.base / "Game")
        board = {"name": "Board", "type": 5, "position": [-1.5, 0, 5], "rotation": [0, 0, 0], "scale": [1, 1, 1],
                 "vert": [[0, -1.5, 0, 1], [0, 1.5, 0, 1], [3, 1.5, 0, 1], [3, -1.5, 0, 1]],
                 "indices": [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2], "VColors": [[1, 1, 1]] * 4,
                 "UV": [[0, 0], [0, 1], [1, 1], [1, 0]], "MatAssignments": {"-1": 0}}
        sun = {"name": "Sun", "type": 6, "position": [0, 0, -20], "rotation": [0, 0, 0], "scale": [1, 1, 1],
               "vert": [], "indices": [], "lightDirection": [0, 0, 1], "lightIntensity": 1.0, "color": [1, 1, 1]}
        level = {"ABI": "", "UIPath": "", "fontPath": "", "shadowMapSize": 1024, "version": 0,
                 "materials": [{"name": "Board", "color": [1, 1, 1], "TexPath": "Textures/t.hdr", "roughness": 1.0,
                                "metallic": 0.0, "emission": 0.0, "transparency": 0.0}],
                 "shapes": [board, sun]}
        (project / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))
        (project / "Textures").mkdir(exist_ok=True)
        return project

    def test_a_project_with_an_unusable_texture_opens_and_closes(self):
        project = self.make_project()
        texture = project / "Textures" / "t.hdr"
        install = xharness.editor_installation(self.base / "install", self.port.port)
        for kind in (CUT_HDR, "FIFO", "device", "folder"):
            with self.subTest(kind if isinstance(kind, str) else "run-length HDR cut after a scan-line header"):
                xharness.put_stand_in(texture, kind)
                editor = self.display.start([str(install / "KX_Editor"), str(project), "Open"], cwd=str(install),
                                            env=self.boxes.env)
                wid = self.display.find_window(TITLE, program=editor, timeout=60)
                image = self.display.wait_for(lambda im: im.count(magenta, step=4) > 200, wid=wid, timeout=60)
                if kind == CUT_HDR:
                    image.save_png(OUT / "editor-unusable-texture.png")
                self.assertGreater(image.count(magenta, step=4), 200, "no checker on the board")
                self.display.close_window(wid)
                self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)
                self.assertIn("Failed to load material texture: %s\n" % texture, editor.stderr)
                self.assertNotIn("Engine Crash", editor.stderr)

    def test_an_interface_font_that_is_no_font_file_ends_start_up(self):
        project = self.make_project()
        # A copy of the editor in a folder of its own, whose backends hold the stand-in.
        install = self.base / "install"
        install.mkdir()
        shutil.copy2(xharness.binary("KX_Editor"), install / "KX_Editor")
        os.symlink(xharness.BIN / "Shaders", install / "Shaders")
        shutil.copytree(xharness.BIN / "backends", install / "backends")
        xharness.write_editor_settings(install, self.port.port)
        font = install / INTERFACE_FONT
        good = font.read_bytes()
        env = dict(self.display.env)
        env.update(self.boxes.env)
        for kind in ("folder", "FIFO", "device", "empty", "cut", "above the limit"):
            with self.subTest(kind):
                xharness.put_stand_in(font, kind, good, 64 << 20)
                self.boxes.record.unlink(missing_ok=True)
                r = subprocess.run([str(install / "KX_Editor"), str(project), "Open"], cwd=install, env=env,
                                   capture_output=True, text=True, timeout=120)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("[Initialization Error] FATAL ERROR: Failed to load the font\n", r.stderr)
                self.assertNotIn("Engine Crash", r.stderr)
                self.assertEqual(self.boxes.calls()[0], ["zenity", "--error", "--no-markup",
                                                         "--title=Initialization Error",
                                                         "--text=Failed to load the font"])


if __name__ == "__main__":
    unittest.main()
