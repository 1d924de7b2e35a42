"""A colour-only material looks the same in KX_Sim and in KX_Editor: its own lit colour, with no
checker. A material whose texture file is missing shows the checker in both (the control)."""
import json
import os
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()))
COLOUR = (0.8, 0.45, 0.2)


def srgb(c):
    """The 8-bit value the sRGB framebuffer shows for a linear value."""
    e = c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return round(e * 255)


LIT = tuple(srgb(c * 1.001) for c in COLOUR)  # full light straight on, plus the ambient 0.001


def quad(name, x, material):
    """A 3 x 3 quad at z = 5 facing the player's camera, its left edge at x (both windings, so it
    shows from either side). Shapes of one built-in type share their mesh: only positions differ."""
    return {"name": name, "type": 5, "position": [x, 0, 5], "rotation": [0, 0, 0], "scale": [1, 1, 1],
            "vert": [[0, -1.5, 0, 1], [0, 1.5, 0, 1], [3, 1.5, 0, 1], [3, -1.5, 0, 1]],
            "indices": [0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2], "VColors": [[1, 1, 1]] * 4,
            "UV": [[0, 0], [0, 1], [1, 1], [1, 0]], "MatAssignments": {"-1": material}}


def material(name, texture=""):
    return {"name": name, "color": list(COLOUR), "TexPath": texture, "roughness": 1.0, "metallic": 0.0,
            "emission": 0.0, "transparency": 0.0}


def make_project(root):
    project = xharness.make_project(Path(root) / "colours")
    light = {"name": "Sun", "type": 6, "position": [0, 0, -20], "rotation": [0, 0, 0], "scale": [1, 1, 1],
             "vert": [], "indices": [], "lightDirection": [0, 0, 1], "lightIntensity": 1.0, "color": [1, 1, 1]}
    level = {"ABI": "", "UIPath": "", "fontPath": "", "shadowMapSize": 1024, "version": 0,
             "materials": [material("Paint"), material("Lost", "Textures/missing.png")],
             "shapes": [quad("Painted", -3.2, 0), quad("Broken", 0.2, 1), light]}
    (project / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))
    return xharness.make_runnable_folder(project)


def bounds(image, predicate):
    """Bounding box (x0, y0, x1, y1) of the pixels that satisfy predicate, on a 4-pixel grid."""
    xs, ys = [], []
    for y in range(0, image.height, 4):
        for x in range(0, image.width, 4):
            if predicate(image.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def near(pixel, want, tolerance=4):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, want))


def checker(pixel):
    """A square of the missing-texture checker: black, magenta (editor) or the tint (player)."""
    return max(pixel) < 20 or (pixel[1] < 40 and pixel[0] > 120)


class ColourOnlyMaterial(unittest.TestCase):
    def check(self, image, name):
        image.save_png(OUT / name)
        painted = bounds(image, lambda p: near(p, LIT, 6))
        self.assertIsNotNone(painted, "no pixel in the material's colour")
        x0, y0, x1, y1 = painted
        self.assertGreater(x1 - x0, 100)
        self.assertGreater(y1 - y0, 100)
        # Inside the painted quad every sampled pixel is the lit colour: no checker shows through.
        inner = [(x, y) for y in range(y0 + 8, y1 - 8, 6) for x in range(x0 + 8, x1 - 8, 6)]
        off = [(x, y, image.pixel(x, y)) for x, y in inner if not near(image.pixel(x, y), LIT)]
        self.assertEqual(off, [], "pixels off the lit colour %s" % (LIT,))
        # The control: the quad with the missing texture, to the right on screen, shows the checker.
        width = x1 - x0
        cy = y0 + (y1 - y0) * 3 // 16  # the middle of the second row of squares (8 over the quad)
        right = [image.pixel(x, cy) for x in range(0, image.width, 2)]
        blacks = sum(1 for p in right if max(p) < 20)
        brights = sum(1 for p in right if p[1] < 40 and p[0] > 120 and not near(p, LIT, 30))
        self.assertGreater(blacks, width // 20, "no checker squares on the control quad")
        self.assertGreater(brights, width // 20, "no checker squares on the control quad")

    def test_player_and_editor_draw_it_in_its_colour(self):
        boxes = FakeBoxes()
        try:
            with tempfile.TemporaryDirectory() as tmp, Display() as d:
                project = make_project(tmp)
                sim = d.start([xharness.binary("KX_Sim")], cwd=project, env=boxes.env)
                wid = d.find_window("Kelvara Engine™", program=sim, timeout=60)
                image = d.wait_for(lambda im: bounds(im, lambda p: near(p, LIT, 6)) is not None, wid=wid)
                d.close_window(wid)
                self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
                self.check(image, "colour-material-player.png")
                # The missing texture is named by the level: it is reported, nothing else is.
                self.assertEqual(sim.stderr.splitlines(),
                                 ["Failed to load material texture: Textures/missing.png"])

                port = xharness.ClosedPort()  # the assistant port of this test's own
                self.addCleanup(port.close)
                install = xharness.editor_installation(Path(tmp) / "install", port.port)
                editor = d.start([str(install / "KX_Editor"), str(project), "Open"], cwd=install, env=boxes.env)
                wid = d.find_window("Kelvara Engine™ 3D", program=editor, timeout=60)
                image = d.wait_for(lambda im: bounds(im, lambda p: near(p, LIT, 6)) is not None, wid=wid)
                d.close_window(wid)
                self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)
                self.check(image, "colour-material-editor.png")
        finally:
            boxes.cleanup()


if __name__ == "__main__":
    unittest.main()
