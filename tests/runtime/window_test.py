"""KX_Sim's window: title, size, sRGB clear colour, resizing and a clean close."""
import os
import tempfile
import unittest

import xharness
from xharness import Display, FakeBoxes, close_to

# The renderer's clear colour (0.2, 0.2, 0.2) as the sRGB framebuffer stores it.
CLEAR = (124, 124, 124)


class Window(unittest.TestCase):
    def test_window_draws_resizes_and_closes(self):
        out = os.environ.get("KX_TEST_OUT", tempfile.gettempdir())
        boxes = FakeBoxes()
        with tempfile.TemporaryDirectory() as tmp, Display() as d:
            folder = xharness.make_runnable_folder(tmp)
            sim = d.start([xharness.binary("KX_Sim")], cwd=folder, env=boxes.env)
            wid = d.find_window("Kelvara Engine™", program=sim)
            self.assertEqual(d.window_geometry(wid), (1280, 720))
            image = d.wait_for(lambda im: close_to(im.pixel(640, 360), CLEAR), wid=wid)
            image.save_png(os.path.join(out, "runtime-window.png"))
            self.assertTrue(close_to(image.pixel(640, 360), CLEAR), image.pixel(640, 360))
            self.assertTrue(close_to(image.pixel(2, 2), CLEAR), image.pixel(2, 2))

            d.xdotool("windowsize", wid, 400, 300)
            image = d.wait_for(lambda im: im.width == 400 and close_to(im.pixel(390, 290), CLEAR), wid=wid)
            self.assertEqual((image.width, image.height), (400, 300))
            self.assertTrue(close_to(image.pixel(390, 290), CLEAR), image.pixel(390, 290))
            self.assertTrue(sim.running())

            d.close_window(wid)
            status = sim.wait(timeout=30)
            self.assertEqual(status, 0, sim.stderr)
            self.assertEqual(sim.stderr.strip(), "")
        self.assertEqual(boxes.calls(), [])
        boxes.cleanup()


if __name__ == "__main__":
    unittest.main()
