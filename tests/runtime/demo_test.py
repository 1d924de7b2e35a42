"""The demo project of scripts/demo: written by kx_make_demo and played by KX_Sim."""
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

BACKGROUND = (124, 124, 124)
# Screen points of the 1280 x 720 view from the player's starting camera.
FLOOR, TOWER_SHADOW, CAPTION = (640, 650), (355, 468), (40, 45)
LOGO_DISC, LOGO_RING = (1200, 72), (1200, 40)
GLASS_OVER_SKY = (850, 400)
FALL_START, ON_CRATE = (682, 177), (680, 355)  # where the falling box starts, and lands
SPINNER = (560, 300, 650, 360)  # box around the spinning gold bar


def brick(p):
    return p[0] > p[1] + 50 and p[0] > p[2] + 50


def region(image, box):
    x0, y0, x1, y1 = box
    return [image.pixel(x, y) for y in range(y0, y1, 3) for x in range(x0, x1, 3)]


def differs(a, b):
    return sum(1 for p, q in zip(a, b) if max(abs(u - v) for u, v in zip(p, q)) > 20) > 10


class Demo(unittest.TestCase):
    def test_demo_shows_shadows_glass_animation_physics_and_overlay(self):
        tool = Path(os.environ["KX_BIN"]).parent / "tools" / "kx_make_demo"
        out = os.environ.get("KX_TEST_OUT", tempfile.gettempdir())
        boxes = FakeBoxes()
        with tempfile.TemporaryDirectory() as tmp, Display() as d:
            project = Path(tmp) / "demo"
            subprocess.run([str(tool), str(project)], check=True)
            xharness.make_runnable_folder(project)
            sim = d.start([xharness.binary("KX_Sim")], cwd=project, env=boxes.env)
            wid = d.find_window("Kelvara Engine™", program=sim)
            # The first frames may still be black; the lit floor shows the scene is drawn.
            first = d.wait_for(lambda im: sum(im.pixel(*FLOOR)) > 300, wid=wid)
            first.save_png(os.path.join(out, "runtime-demo.png"))
            floor = first.pixel(*FLOOR)
            self.assertFalse(close_to(floor, BACKGROUND), floor)
            shadow = first.pixel(*TOWER_SHADOW)  # the tower's shadow on the floor
            self.assertLess(sum(shadow), sum(floor) - 200, (shadow, floor))
            self.assertFalse(close_to(first.pixel(*CAPTION), BACKGROUND), first.pixel(*CAPTION))
            disc, ring = first.pixel(*LOGO_DISC), first.pixel(*LOGO_RING)  # the overlay's image
            self.assertGreater(disc[2], disc[0] + 60, disc)
            self.assertGreater(ring[0], ring[2] + 80, ring)
            glass = first.pixel(*GLASS_OVER_SKY)  # blue glass with the grey behind it
            self.assertGreater(glass[2], glass[0] + 15, glass)
            self.assertFalse(close_to(glass, BACKGROUND, 20), glass)

            # The gold bar turns; the box that started above the crate falls and comes down on it.
            turned = d.wait_for(lambda im: differs(region(im, SPINNER), region(first, SPINNER)), wid=wid, timeout=30)
            self.assertTrue(differs(region(turned, SPINNER), region(first, SPINNER)))
            landed = d.wait_for(lambda im: close_to(im.pixel(*FALL_START), BACKGROUND) and brick(im.pixel(*ON_CRATE)),
                                wid=wid, timeout=60)
            landed.save_png(os.path.join(out, "runtime-demo-later.png"))
            self.assertTrue(close_to(landed.pixel(*FALL_START), BACKGROUND), landed.pixel(*FALL_START))
            self.assertTrue(brick(landed.pixel(*ON_CRATE)), landed.pixel(*ON_CRATE))
            d.close_window(wid)
            self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
            self.assertEqual(sim.stderr, "")
        self.assertEqual(boxes.calls(), [])
        boxes.cleanup()

    def test_boxes_have_a_corner_per_face_and_tiles_that_follow_their_size(self):
        tool = Path(os.environ["KX_BIN"]).parent / "tools" / "kx_make_demo"
        with tempfile.TemporaryDirectory() as tmp:
            project = Path(tmp) / "demo"
            subprocess.run([str(tool), str(project)], check=True)
            level = json.loads((project / "Levels" / "Main.json").read_text())
            floor = next(s for s in level["shapes"] if s["name"] == "Floor")
            self.assertEqual((len(floor["vert"]), len(floor["indices"]), len(floor["UV"])), (24, 36, 24))
            # Every face spans its own texture coordinates: none is a single constant value.
            for face in range(6):
                uvs = {tuple(floor["UV"][face * 4 + k]) for k in range(4)}
                self.assertEqual(len(uvs), 4, face)
            # The 16-unit top repeats the tile texture every 2 units: 8 times across.
            us = [uv[0] for uv in floor["UV"]]
            self.assertAlmostEqual(max(us) - min(us), 8.0, places=4)


if __name__ == "__main__":
    unittest.main()
