"""Libraries KX_Sim loads when it first needs them: a plain game (no sounds, no TIFF texture, no
network) loads none of them; a TIFF texture loads libtiff, and a libtiff that cannot be loaded is
named and leaves the material's texture missing while the game plays."""
import json
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"


def make_project(root, texture):
    project = xharness.make_project(Path(root) / "tiled")
    paint = {"name": "Paint", "color": [1, 1, 1], "TexPath": texture, "roughness": 1.0, "metallic": 0.0,
             "emission": 0.0, "transparency": 0.0}
    level = {"ABI": "", "UIPath": "", "fontPath": "", "shadowMapSize": 1024, "version": 0,
             "materials": [paint], "shapes": [xharness.wall_shape(), xharness.sun_shape()]}
    (project / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))
    # A green TIFF texture.
    ppm = b"P6\n4 4\n255\n" + bytes([30, 200, 30]) * 16
    (project / "Textures").mkdir(exist_ok=True)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "ppm_pipe", "-i", "-",
                    str(project / "Textures" / "green.tiff")], input=ppm, check=True)
    return xharness.make_runnable_folder(project)


LOADED_WHEN_NEEDED = ("libtiff.so", "libssl.so", "libcrypto.so", "libopenal.so", "libsndfile.so")


class LoadedLibraries(unittest.TestCase):
    def setUp(self):
        self.base = Path(tempfile.mkdtemp(prefix="kx-texture-library-")).resolve()
        self.addCleanup(shutil.rmtree, self.base, True)
        self.display = Display()
        self.display.__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def play(self, project, env=None):
        """The wall's colour and the maps of the running player; its status and standard error."""
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        sim = self.display.start([xharness.binary("KX_Sim")], cwd=project, env=dict(boxes.env, **(env or {})))
        wid = self.display.find_window(TITLE, program=sim, timeout=60)
        # The first frame (the clear colour around the wall) follows every start-up step.
        image = self.display.wait_for(lambda im: xharness.close_to(im.pixel(10, 10), (124, 124, 124)), wid=wid,
                                      timeout=60)
        self.assertTrue(xharness.close_to(image.pixel(10, 10), (124, 124, 124)), "no first frame")
        maps = Path("/proc/%d/maps" % sim.proc.pid).read_text()
        self.display.close_window(wid)
        status = sim.wait(timeout=60)
        self.assertEqual(boxes.calls(), [])
        return image.pixel(image.width // 2, image.height // 2 + 40), maps, status, sim.stderr

    def test_tiff_texture_loads_the_library(self):
        wall, maps, status, stderr = self.play(make_project(self.base, "Textures/green.tiff"))
        self.assertEqual(status, 0, stderr)
        self.assertIn("libtiff.so", maps)
        self.assertTrue(wall[1] > 120 and wall[0] < 100 and wall[2] < 100, wall)

    def test_plain_game_loads_none_of_them(self):
        wall, maps, status, stderr = self.play(make_project(self.base, ""))
        self.assertEqual(status, 0, stderr)
        self.assertEqual([library for library in LOADED_WHEN_NEEDED if library in maps], [])

    def test_library_that_cannot_be_loaded_leaves_the_texture_missing(self):
        project = make_project(self.base, "Textures/green.tiff")
        env = {"LD_PRELOAD": str(xharness.TOOLS / "refuse_dlopen.so"), "KX_REFUSE_DLOPEN": "libtiff.so",
               "ASAN_OPTIONS": self.display.env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
        wall, maps, status, stderr = self.play(project, env)
        self.assertEqual(status, 0, stderr)
        lines = stderr.splitlines()
        self.assertEqual(len(lines), 2, stderr)
        self.assertTrue(lines[0].startswith("Cannot load libtiff.so."), stderr)
        self.assertEqual(lines[1], "Failed to load material texture: Textures/green.tiff")
        self.assertFalse(wall[1] > 120 and wall[0] < 100 and wall[2] < 100, wall)


if __name__ == "__main__":
    unittest.main()
