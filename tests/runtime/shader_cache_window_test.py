"""KX_Sim keeps its translated shaders in the cache folder: a cold, warm, damaged, cut or unwritable
cache shows the very frame that translating every shader shows, and a changed included shader file
is translated again."""
import json
import os
import shutil
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "runtime.shader_cache_window_test"
# Scene shaders (VS, PS, PSOutline, shadow VS) and the game UI's (VS, PS, colour PS); programs
# of the scene (lit and transparent share one, outline, shadow) and of the game UI (two).
ENTRIES = 7
PROGRAMS = 5
DOCUMENT = """<rml><head><style>
body { font-size: 32px; color: #ffffff; }
#panel { width: 260px; height: 80px; margin-left: 40px; background-color: #2060c0; }
</style></head>
<body><div id="panel">Cached</div></body></rml>
"""
# Appended to the included constants.hlsl: every use of the material colour below the include
# takes a red tint, so the changed include must show.
TINT = "\n#define materialColor (materialColor * float4(1.0, 0.4, 0.4, 1.0))\n"


def make_project(root):
    project = xharness.make_project(root / "cached")
    paint = {"name": "Paint", "color": [0.7, 0.7, 0.7], "TexPath": "", "roughness": 1.0, "metallic": 0.0,
             "emission": 0.0, "transparency": 0.0}
    level = {"ABI": "", "UIPath": "game.rml", "fontPath": "", "shadowMapSize": 1024, "version": 0,
             "materials": [paint], "shapes": [xharness.wall_shape(), xharness.sun_shape()]}
    (project / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))
    (project / "game.rml").write_text(DOCUMENT)
    # Shaders of the project's own, so that the test can change them; backends as installed.
    shutil.copytree(Path(xharness.binary("Shaders")), project / "Shaders")
    return xharness.make_runnable_folder(project)


def intact(data):
    """Whether an entry ends with the checksum (64-bit FNV-1a, little-endian) of what it holds."""
    value = 14695981039346656037
    for byte in data[:-8]:
        value = ((value ^ byte) * 1099511628211) % (1 << 64)
    return len(data) > 8 and data[-8:] == value.to_bytes(8, "little")


def wall(image):
    """The colour in the middle of the lit wall."""
    return image.pixel(image.width // 2, image.height // 2 + 40)


class ShaderCacheWindow(unittest.TestCase):
    def setUp(self):
        self.base = Path(tempfile.mkdtemp(prefix="kx-shader-cache-")).resolve()
        self.addCleanup(shutil.rmtree, self.base, True)
        self.display = Display()
        self.display.__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.project = make_project(self.base)
        # Screenshots stay for a look when a test fails; a test that passes removes them.
        self.out = OUT / self.id().split(".")[-1]
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        (self.base / "file").write_text("a file where the cache folder belongs\n")
        self.uncached = self.base / "file" / "xdg"

    def frame(self, cache_home, name):
        """The player's steady frame with the given cache folder; its standard error must stay empty."""
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        # Mesa's own cache, which program binaries need, in a folder of its own: it would complain
        # about the folders this test makes unusable.
        env = dict(boxes.env, XDG_CACHE_HOME=str(cache_home), MESA_SHADER_CACHE_DIR=str(self.base / "mesa"),
                   MESA_SHADER_CACHE_DISABLE="false")
        d = self.display
        sim = d.start([xharness.binary("KX_Sim")], cwd=self.project, env=env)
        wid = d.find_window(TITLE, program=sim, timeout=60)
        shots = []

        def steady(image):
            shots.append(image)
            blue = xharness.close_to(image.pixel(170, 40), (32, 96, 192), 8)
            return blue and len(shots) > 1 and shots[-2].pixels == image.pixels

        image = d.wait_for(steady, wid=wid, timeout=60)
        d.close_window(wid)
        self.assertEqual(sim.wait(timeout=60), 0, sim.stderr)
        self.assertEqual(sim.stderr, "")
        self.assertEqual(boxes.calls(), [])
        self.assertTrue(steady(image), "no steady frame with the document")
        image.save_png(self.out / (name + ".png"))
        return image

    def entries(self, cache_home, suffix=""):
        folder = Path(cache_home) / "kelvara" / "shaders"
        if not folder.is_dir():
            return {}
        return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.name.endswith(suffix)}

    def assertSameFrame(self, image, reference, name):
        self.assertTrue(image.pixels == reference.pixels, "%s differs from the reference (see %s)" % (name, self.out))

    def passed(self):
        shutil.rmtree(self.out, ignore_errors=True)

    def test_every_state_of_the_cache_shows_the_same_frame(self):
        reference = self.frame(self.uncached, "uncached")
        self.assertGreater(sum(wall(reference)), 300, "the lit wall shows")
        cache = self.base / "xdg"

        self.assertSameFrame(self.frame(cache, "cold"), reference, "cold")
        good = self.entries(cache)
        self.assertEqual(len(self.entries(cache, ".entry")), ENTRIES)
        self.assertEqual(len(self.entries(cache, ".program")), PROGRAMS)
        self.assertEqual(len(good), ENTRIES + PROGRAMS)
        for path in (cache, cache / "kelvara", cache / "kelvara" / "shaders"):
            self.assertEqual(path.stat().st_mode & 0o777, 0o700, path)

        self.assertSameFrame(self.frame(cache, "warm"), reference, "warm")
        self.assertEqual(self.entries(cache), good)

        damages = [
            ("corrupt", lambda data: data[:len(data) // 2] + bytes([data[len(data) // 2] ^ 0x10]) +
             data[len(data) // 2 + 1:]),
            ("truncated", lambda data: data[:len(data) // 3]),
            ("empty", lambda data: b""),
        ]
        for name, damage in damages:
            with self.subTest(name):
                for entry, data in good.items():
                    (cache / "kelvara" / "shaders" / entry).write_bytes(damage(data))
                self.assertSameFrame(self.frame(cache, name), reference, name)
                repaired = self.entries(cache)
                self.assertEqual(sorted(repaired), sorted(good))
                self.assertTrue(all(intact(data) for data in repaired.values()), "damaged entries are written anew")

        # The cache's own folder is a file: nothing can be stored, the game plays the same.
        blocked = self.base / "blocked"
        blocked.mkdir()
        (blocked / "kelvara").write_text("in the way\n")
        self.assertSameFrame(self.frame(blocked, "unwritable"), reference, "unwritable")
        self.assertEqual((blocked / "kelvara").read_text(), "in the way\n")
        self.passed()

    def test_changed_include_is_translated_again(self):
        cache = self.base / "xdg"
        before = self.frame(cache, "before")
        constants = self.project / "Shaders" / "constants.hlsl"
        constants.write_text(constants.read_text() + TINT)
        after = self.frame(cache, "after")
        fresh = self.frame(self.uncached, "after-uncached")
        self.assertSameFrame(after, fresh, "after")
        r, g, b = wall(after)
        r0, g0, b0 = wall(before)
        self.assertTrue(abs(r - r0) <= 6 and g < g0 - 40 and b < b0 - 40, (wall(before), wall(after)))
        self.passed()


if __name__ == "__main__":
    unittest.main()
