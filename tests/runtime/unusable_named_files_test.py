"""KX_Sim on a project one of whose named files (fonts, the UI document and its style sheet, a texture,
the module, a sound, animation values) is a folder, a FIFO, a device, empty, cut or hostile: the
player never hangs, crashes or runs away. It ends with that reader's own message and status 1, or
plays on after its message: the window draws frames and closes with status 0."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()))
FONT_LIMIT = 64 << 20
SHEET_LIMIT = 1 << 20
SOUND_LIMIT = 512 << 20
INTERFACE_FONT = "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf"
DOCUMENT = ('<rml><head><link type="text/rcss" href="look.rcss"/></head>'
            '<body><div id="banner">Ready</div></body></rml>\n')
SHEET = "#banner { color: #ffffff; font-size: 20dp; }\n"


def quad():
    """A 3 x 3 quad at z = 5 facing the camera, textured with material 0 (both windings)."""
    return {"name": "Board", "type": 5, "position": [-1.5, 0, 5], "rotation": [0, 0, 0], "scale": [1, 1, 1],
            "vert": [[0, -1.5, 0, 1], [0, 1.5, 0, 1], [3, 1.5, 0, 1], [3, -1.5, 0, 1]],
            "indices": [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2], "VColors": [[1, 1, 1]] * 4,
            "UV": [[0, 0], [0, 1], [1, 1], [1, 0]], "MatAssignments": {"-1": 0}}


SUN = {"name": "Sun", "type": 6, "position": [0, 0, -20], "rotation": [0, 0, 0], "scale": [1, 1, 1], "vert": [],
       "indices": [], "lightDirection": [0, 0, 1], "lightIntensity": 1.0, "color": [1, 1, 1]}


def animated(values_per_key):
    """A shape whose one clip moves its node with a channel of that many values per key."""
    clip = {"name": "Slide", "start": 0, "end": 1,
            "samplers": [{"inputTimes": [0, 1], "interpolation": "LINEAR", "outputComponents": 3,
                          "outputValues": [0, 0, 0, 1, 1, 1]}],
            "channels": [{"samplerIndex": 0, "targetNodeIndex": 0, "path": 0, "valuesPerKey": values_per_key,
                          "pointerPath": ""}]}
    return {"name": "Slider", "type": 0, "position": [0, 3, 8], "rotation": [0, 0, 0], "scale": [1, 1, 1],
            "gltfAnimationData": {"activeSceneIndex": -1, "nodes": [{"name": "root"}], "scenes": [], "skins": [],
                                  "bones": [], "animations": [clip]}}


def green(p):
    return p[1] > 90 and p[1] > p[0] + 50 and p[1] > p[2] + 50


def magenta(p):
    return p[0] > 90 and p[2] > 90 and p[1] < 40


def count(image, predicate):
    return image.count(predicate, step=4)


class UnusableNamedFiles(unittest.TestCase):
    def setUp(self):
        self.base = Path(tempfile.mkdtemp(prefix="kx-unusable-named-files-")).resolve()
        self.addCleanup(shutil.rmtree, self.base, True)
        self.project = self.base / "Game"
        xharness.make_project(self.project)
        p = self.project
        # A backends folder of its own, so its interface font can be replaced.
        shutil.copytree(xharness.BIN / "backends", p / "backends")
        (p / "Fonts").mkdir(exist_ok=True)
        shutil.copy(xharness.BIN / "backends/RmlUi-master/Samples/assets/LatoLatin-Regular.ttf", p / "Fonts/f.ttf")
        (p / "Code").mkdir(exist_ok=True)
        shutil.copy(xharness.BIN / "modules/Lobby.so", p / "Code/m.so")
        (p / "ui.rml").write_text(DOCUMENT)
        (p / "look.rcss").write_text(SHEET)
        (p / "Textures").mkdir(exist_ok=True)
        (p / "Textures/t.png").write_bytes(
            subprocess.run(["pnmtopng"], input=b"P6\n4 4\n255\n" + b"\x00\xff\x00" * 16, capture_output=True,
                           check=True).stdout)
        (p / "Sounds").mkdir(exist_ok=True)
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=8000:duration=0.2", str(p / "Sounds/s.wav")], check=True)
        self.write_level()
        xharness.make_runnable_folder(p)
        self.good = {path: (p / path).read_bytes() for path in
                     ("Fonts/f.ttf", INTERFACE_FONT, "ui.rml", "look.rcss", "Textures/t.png", "Code/m.so",
                      "Sounds/s.wav")}
        self.boxes = FakeBoxes()
        self.addCleanup(self.boxes.cleanup)
        self.display = Display()
        self.display.__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def write_level(self, **changes):
        level = {"ABI": "m.so", "UIPath": "ui.rml", "fontPath": "f.ttf", "shadowMapSize": 1024, "version": 0,
                 "materials": [{"name": "Board", "color": [1, 1, 1], "TexPath": "Textures/t.png", "roughness": 1.0,
                                "metallic": 0.0, "emission": 0.0, "transparency": 0.0}],
                 "sounds": ["Sounds/s.wav"], "shapes": [quad(), SUN]}
        level.update(changes)
        (self.project / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))

    def replace(self, name, kind, content=None):
        """Puts a stand-in of the kind where the project's file is; content is the hostile file."""
        limit = int(kind.split()[1]) if kind.startswith("above ") else 0
        kind = "above the limit" if limit else content if content is not None else kind
        xharness.put_stand_in(self.project / name, kind, self.good[name], limit)

    def restore(self):
        for name, data in self.good.items():
            path = self.project / name
            if path.is_dir() and not path.is_symlink():
                shutil.rmtree(path)
            else:
                path.unlink(missing_ok=True)
            path.write_bytes(data)
        self.write_level()

    def refused(self, line, status=1):
        """The player ends at start-up with status and the line, without a crash report."""
        env = dict(self.display.env)
        env.update(self.boxes.env)
        r = subprocess.run([xharness.binary("KX_Sim")], cwd=self.project, env=env, capture_output=True, text=True,
                           timeout=120)
        self.assertEqual(r.returncode, status, r.stderr)
        self.assertIn(line + "\n", r.stderr)
        self.assertNotIn("Engine Crash", r.stderr)
        return r.stderr

    def plays(self, line, drawn=green, name=None):
        """The player says the line, draws frames in which drawn(pixel) holds for part of the board,
        and closes with status 0 when its window is closed; gives its peak memory in MB."""
        self.boxes.record.unlink(missing_ok=True)
        sim = self.display.start([xharness.binary("KX_Sim")], cwd=self.project, env=self.boxes.env)
        try:
            wid = self.display.find_window(TITLE, program=sim, timeout=60)
            image = self.display.wait_for(lambda im: count(im, drawn) > 200, wid=wid, timeout=60)
            if name:
                image.save_png(OUT / (name + ".png"))
            self.assertGreater(count(image, drawn), 200, "the board is not drawn as expected")
            with open("/proc/%d/status" % sim.proc.pid) as status:
                peak = next(int(l.split()[1]) // 1024 for l in status if l.startswith("VmHWM"))
            self.display.close_window(wid)
            self.assertEqual(sim.wait(timeout=60), 0, sim.stderr)
        finally:
            sim.kill()  # a player that failed the case leaves no window for the next one
        if line:
            self.assertIn(line + "\n", sim.stderr)
        self.assertNotIn("Engine Crash", sim.stderr)
        self.assertEqual(self.boxes.calls(), [])
        return peak

    def table(self, name, cases):
        for kind, check in cases:
            with self.subTest(file=name, kind=kind):
                content = None
                if isinstance(kind, tuple):
                    kind, content = kind
                self.replace(name, kind, content)
                try:
                    check()
                finally:
                    self.restore()

    def test_the_whole_project_plays(self):
        self.plays(None, name="unusable-named-files-control")

    def test_fonts(self):
        error3 = lambda: self.refused("Failed to initialize RmlUi (error 3)")
        # Half a font still holds its tables: it plays, with the glyphs past the cut missing.
        self.table("Fonts/f.ttf", [("folder", error3), ("FIFO", error3), ("device", error3), ("empty", error3),
                                    ("cut", lambda: self.plays(None)), ("above %d" % FONT_LIMIT, error3)])
        for name in ("/", ".", "/proc/self/mem", "Fonts"):
            with self.subTest(fontPath=name):
                self.write_level(fontPath=name)
                error3()
        self.write_level()
        fatal = lambda: self.refused("[Initialization Error] FATAL ERROR: Failed to load the font")
        self.table(INTERFACE_FONT, [("folder", fatal), ("FIFO", fatal), ("device", fatal), ("empty", fatal),
                                    ("cut", fatal), ("above %d" % FONT_LIMIT, fatal)])

    def test_document_and_style_sheet(self):
        p = str(self.project)
        error5 = lambda line: lambda: self.assertIn(
            line + "\n", self.refused("Failed to initialize RmlUi (error 5)"))
        # A document path that names no regular file is looked for in the Code folder.
        unread = "[UI] error: Could not load document '%s/Code/ui.rml'" % p
        self.table("ui.rml", [("folder", error5(unread)), ("FIFO", error5(unread)), ("device", error5(unread)),
                              ("above %d" % SHEET_LIMIT,
                               error5("[UI] error: Document '%s/ui.rml' is longer than 1048576 bytes" % p))])
        sheet = "%s/look.rcss" % p
        unreadable = lambda: self.plays("[UI] warning: Could not read style sheet '%s'" % sheet)
        looping = b"@import url(look.rcss);\n" + SHEET.encode()
        deep = " ".join(["div"] * 20000).encode() + b" { color: red; }\n"
        self.table("look.rcss", [
            ("folder", unreadable), ("FIFO", unreadable), ("device", unreadable),
            (("import of itself", looping),
             lambda: self.plays("[UI] warning: Style sheet '%s' is imported again; the import is skipped" % sheet)),
            (("20,000-part selector", deep),
             error5("[UI] error: Style sheet '%s' has a selector of more than 64 parts" % sheet)),
            ("above %d" % SHEET_LIMIT, error5("[UI] error: Style sheet '%s' is longer than 1048576 bytes" % sheet)),
        ])

    def test_textures(self):
        checker = lambda name=None: self.plays("Failed to load material texture: Textures/t.png", drawn=magenta,
                                               name=name)
        # A run-length HDR file cut after its first scan-line header, and a JPEG whose header claims
        # 4000 x 4000 pixels over a few hundred bytes of data.
        hdr = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 16\n\x02\x02\x00\x10"
        jpeg = bytearray(subprocess.run(["pnmtojpeg"], input=b"P6\n16 16\n255\n" + b"\x00\xff\x00" * 256,
                                        capture_output=True, check=True).stdout)
        sof = jpeg.index(b"\xff\xc0")
        jpeg[sof + 5:sof + 9] = (4000).to_bytes(2, "big") * 2
        self.table("Textures/t.png", [("folder", checker), ("FIFO", checker), ("device", checker),
                                      ("empty", checker), ("cut", checker),
                                      (("run-length HDR cut after a scan-line header", hdr),
                                       lambda: checker("unusable-named-files-hdr-cut")),
                                      (("JPEG claiming 4000 x 4000", bytes(jpeg)), checker)])

    def test_module(self):
        path = "%s/Code/m.so" % self.project
        plays = lambda why: lambda: self.plays('Failed to load user module: "%s"\nReason: cannot open: %s: %s'
                                               % (path, path, why))
        self.table("Code/m.so", [("folder", plays("not a regular file")), ("FIFO", plays("not a regular file")),
                                 ("device", plays("not a regular file")), ("empty", plays("file too short")),
                                 ("cut", plays("cut short: a segment lies past its end"))])

    def test_sound(self):
        fatal = lambda reason: lambda: self.refused(
            "[Audio Initialization Error] FATAL ERROR: Failed to load sound '%s/Sounds/s.wav': %s"
            % (self.project, reason))
        # A sound cut inside its samples plays what it has.
        self.table("Sounds/s.wav", [("folder", fatal("Is a directory")), ("FIFO", fatal("Invalid file")),
                                    ("device", fatal("Invalid file")), ("empty", fatal("Invalid file")),
                                    ("cut", lambda: self.plays(None)), ("above %d" % SOUND_LIMIT, fatal("Too big"))])

    def test_animation_values_beyond_the_sampler(self):
        self.write_level(shapes=[quad(), SUN, animated(2147483647)])
        peak = self.plays(None)
        self.assertLess(peak, 1024, "peak memory %d MB" % peak)


if __name__ == "__main__":
    unittest.main()
