"""KX_Sim shows the level's document over the scene and runs module functions bound to its elements."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"
MODULES = Path(os.environ.get("KX_BIN", ".")).parent / "tests" / "modules"

DOCUMENT = """<rml>
<head>
  <link type="text/rcss" href="look.rcss"/>
</head>
<body>
  <div id="box"></div>
  <div id="label">text</div>
  <img id="picture" src="pic.png"/>
  <div id="button"><span id="inner">go</span></div>
  <div id="rebind"></div>
</body>
</rml>
"""

STYLE = """
body { font-size: 40dp; color: #ffffff; }
#box { width: 200dp; height: 100dp; margin-left: 100dp; background-color: #ff0000; }
#label { height: 60px; }
#picture { width: 160px; height: 80px; }
#button { width: 200px; height: 60px; background-color: #0000ff; }
#rebind { width: 200px; height: 60px; background-color: #00ff00; }
"""


def png(path, width, height, rgb, alpha=None):
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb) * (width * height)
    args = ["pnmtopng"]
    if alpha is not None:
        mask = Path(str(path) + ".pgm")
        mask.write_bytes(b"P5\n%d %d\n255\n" % (width, height) + bytes([alpha]) * (width * height))
        args += ["-alpha", str(mask)]
    path.write_bytes(subprocess.run(args, input=ppm, capture_output=True, check=True).stdout)


class PlayerUi(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = xharness.make_runnable_folder(self.tmp.name)
        code = self.project / "Code"
        code.mkdir()
        (code / "game.rml").write_text(DOCUMENT)
        (code / "look.rcss").write_text(STYLE)
        png(code / "pic.png", 4, 4, (255, 255, 0))
        shutil.copy(MODULES / "ui_cases.so", code / "ui_cases.so")
        level = self.project / "Levels" / "Main.json"
        text = level.read_text().replace('"ABI": ""', '"ABI": "ui_cases.so"')
        level.write_text(text.replace('"UIPath": "ui.rml"', '"UIPath": "game.rml"'))
        self.boxes = FakeBoxes()

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def test_document_shows_and_clicks_reach_bound_functions(self):
        out = Path(os.environ.get("KX_TEST_OUT", self.tmp.name))
        with Display() as d:
            sim = d.start([xharness.binary("KX_Sim")], cwd=self.project, env=self.boxes.env)
            wid = d.find_window(TITLE, program=sim)
            red = (255, 0, 0)
            shot = d.wait_for(lambda im: xharness.close_to(im.pixel(200, 50), red), wid=wid)
            shot.save_png(out / "player_ui.png")

            # Box: 100..300 x 0..100; label: 100..160; picture: 160..240; button 240..300; rebind 300..360.
            self.assertTrue(xharness.close_to(shot.pixel(200, 50), red), shot.pixel(200, 50))
            self.assertFalse(xharness.close_to(shot.pixel(50, 50), red))
            self.assertFalse(xharness.close_to(shot.pixel(350, 50), red))
            # The label reads "<b>&" literally: its glyphs reach past where "&" alone would end.
            white = [x for x in range(0, 200) for y in range(100, 160)
                     if min(shot.pixel(x, y)) > 200]
            self.assertTrue(white, "no text drawn")
            self.assertGreater(max(white), 70)
            self.assertTrue(xharness.close_to(shot.pixel(80, 200), (255, 255, 0)), shot.pixel(80, 200))
            self.assertFalse(xharness.close_to(shot.pixel(200, 200), (255, 255, 0)))
            self.assertTrue(xharness.close_to(shot.pixel(150, 270), (0, 0, 255), 40), shot.pixel(150, 270))

            def click(x, y):
                d.xdotool("mousemove", "--window", wid, x, y)
                d.xdotool("click", "--window", wid, 1)

            click(150, 270)   # button: clicked
            click(20, 270)    # inside the button, on its text: clicked
            click(600, 500)   # outside every element: nothing
            click(100, 330)   # rebind: a second listener on the button
            click(150, 270)   # button: clicked twice
            # The close request queues behind the clicks, and the frame that polls it still feeds them.
            d.close_window(wid)
            status = sim.wait(timeout=30)
        self.assertEqual(status, 0, sim.stderr)
        lines = [line for line in sim.stdout.splitlines() if line.startswith("[KXAPI] ")]
        self.assertEqual(lines, ["[KXAPI] clicked", "[KXAPI] clicked", "[KXAPI] rebound",
                                 "[KXAPI] clicked", "[KXAPI] clicked"])

    def test_level_without_a_document_plays_without_one(self):
        """An empty UIPath is no game UI, not an error: the module's UI calls find no element."""
        level = self.project / "Levels" / "Main.json"
        level.write_text(level.read_text().replace('"UIPath": "game.rml"', '"UIPath": ""'))
        with Display() as d:
            sim = d.start([xharness.binary("KX_Sim")], cwd=self.project, env=self.boxes.env)
            wid = d.find_window(TITLE, program=sim)
            shot = d.wait_for(lambda im: xharness.close_to(im.pixel(300, 100), (124, 124, 124)), wid=wid)
            d.close_window(wid)
            status = sim.wait(timeout=30)
        self.assertEqual((status, sim.stderr), (0, ""))
        self.assertIn("[KXAPI] set-up failed\n", sim.stdout)  # BindUIFunction and SetText refused
        self.assertTrue(xharness.close_to(shot.pixel(300, 100), (124, 124, 124)), shot.pixel(300, 100))
        self.assertEqual(self.boxes.calls(), [])

    def test_colours_and_images_reach_the_screen_as_written(self):
        code = self.project / "Code"
        (code / "game.rml").write_text("""<rml><head><style>
            div { display: block; width: 100px; height: 60px; }
            img { display: block; width: 100px; height: 60px; }
            #under { background-color: #000000; }
            </style></head><body>
            <div style="background-color: #808080"></div>
            <div style="background-color: #800080"></div>
            <div style="background-color: #ff8000"></div>
            <img src="grey.png"/>
            <div id="under"><img src="half.png"/></div>
            </body></rml>""")
        png(code / "grey.png", 4, 4, (128, 128, 128))
        png(code / "half.png", 4, 4, (0, 0, 255), alpha=128)
        out = Path(os.environ.get("KX_TEST_OUT", self.tmp.name))
        expected = [((50, 30), (128, 128, 128)), ((50, 90), (128, 0, 128)), ((50, 150), (255, 128, 0)),
                    ((50, 210), (128, 128, 128)), ((50, 270), (0, 0, 128))]
        with Display() as d:
            sim = d.start([xharness.binary("KX_Sim")], cwd=self.project, env=self.boxes.env)
            wid = d.find_window(TITLE, program=sim)
            shot = d.wait_for(lambda im: xharness.close_to(im.pixel(50, 270), (0, 0, 128), 3), wid=wid)
            shot.save_png(out / "player_ui_colours.png")
            d.close_window(wid)
            status = sim.wait(timeout=30)
        for (x, y), colour in expected:
            self.assertTrue(xharness.close_to(shot.pixel(x, y), colour, 3), ((x, y), shot.pixel(x, y), colour))
        self.assertEqual(status, 0, sim.stderr)

    def test_failed_set_up_prints_its_error_number(self):
        level = self.project / "Levels" / "Main.json"
        original = level.read_text()
        cases = [
            ("document missing", '"UIPath": "gone.rml"', 5),
            ("font missing", '"UIPath": "game.rml", "fontPath": "/nonexistent/font.ttf"', 3),
        ]
        with Display() as d:
            for what, entry, error in cases:
                level.write_text(original.replace('"UIPath": "game.rml"', entry))
                env = dict(d.env)
                env.update(self.boxes.env)
                r = subprocess.run([xharness.binary("KX_Sim")], cwd=self.project, env=env, capture_output=True,
                                   text=True, timeout=60)
                self.assertEqual(r.returncode, 1, what)
                self.assertTrue(r.stderr.endswith("Failed to initialize RmlUi (error %d)\n" % error), (what, r.stderr))
        self.assertEqual(self.boxes.calls(), [])

    def test_too_deep_document_is_refused_before_layout(self):
        code = self.project / "Code"
        (code / "game.rml").write_text("<rml><body>" + "<div>" * 60000 + "x" + "</div>" * 60000 + "</body></rml>")
        with Display() as d:
            env = dict(d.env)
            env.update(self.boxes.env)
            r = subprocess.run([xharness.binary("KX_Sim")], cwd=self.project, env=env, capture_output=True,
                               text=True, timeout=120)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("nests elements deeper than 512 levels", r.stderr)
        self.assertTrue(r.stderr.endswith("Failed to initialize RmlUi (error 5)\n"), r.stderr)
        self.assertEqual(self.boxes.calls(), [])


if __name__ == "__main__":
    unittest.main()
