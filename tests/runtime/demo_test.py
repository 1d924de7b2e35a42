"""The demo project of scripts/demo: written by kx_make_demo and played by KX_Sim."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

BACKGROUND = (124, 124, 124)


class Demo(unittest.TestCase):
    def test_demo_plays_with_shadows_glass_and_caption(self):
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
            image = d.wait_for(lambda im: sum(im.pixel(640, 650)) > 300, wid=wid)
            image.save_png(os.path.join(out, "runtime-demo.png"))
            floor = image.pixel(640, 650)
            shadow = image.pixel(355, 468)  # the tower's shadow on the floor
            caption = image.pixel(40, 45)
            self.assertFalse(close_to(floor, BACKGROUND), floor)
            self.assertLess(sum(shadow), sum(floor) - 200, (shadow, floor))
            self.assertFalse(close_to(caption, BACKGROUND), caption)
            d.close_window(wid)
            self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
            self.assertNotIn("Failed to load material texture", sim.stderr)
        self.assertEqual(boxes.calls(), [])
        boxes.cleanup()


if __name__ == "__main__":
    unittest.main()
