"""A directional light made in KX_Editor, with the material data the editor gives it (none), is
drawn in its vertex colours, without the missing-texture checker, and alike in the editor's
scene view and in KX_Sim."""
import json
import os
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "light"
EDITOR_TITLE = "Kelvara Engine™ 3D"
DLIGHT_BUTTON = (40, 467)
LIST_ROW0 = (12, 41)
CLEAR = (124, 124, 124)
SCENE_VIEW = (160, 160, 1035, 510)  # the editor's scene between its panels


def shape_pixels(image, box):
    """The pixels of box (x0, y0, x1, y1) that are not the clear colour, on a 2-pixel grid."""
    x0, y0, x1, y1 = box
    return [image.pixel(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)
            if max(abs(a - b) for a, b in zip(image.pixel(x, y), CLEAR)) > 4]


def lit(pixels):
    """The light's face that its own light reaches (the others are near black)."""
    return [p for p in pixels if max(p) > 18]


def checker_squares(pixels):
    """Pixels of the checker's magenta, plain (editor) or tinted (player): red and blue above green."""
    return [p for p in pixels if p[0] > p[1] + 10 and p[2] > p[1] + 10]


def mean(pixels):
    return tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))


class LightShape(unittest.TestCase):
    def check(self, image, box, name):
        image.save_png(OUT / (name + ".png"))
        pixels = shape_pixels(image, box)
        self.assertGreater(len(pixels), 2000, "%s: no light shape on screen" % name)
        self.assertEqual(checker_squares(pixels)[:5], [], "%s: checker pixels" % name)
        face = lit(pixels)
        self.assertGreater(len(face), 300, "%s: no lit face" % name)
        # One flat face in one colour: the vertex colour's warm tone, red over green over blue.
        m = mean(face)
        self.assertGreater(m[0], m[1] + 5, name)
        self.assertGreater(m[1], m[2], name)
        spread = [p for p in face if max(abs(a - b) for a, b in zip(p, m)) > 6]
        self.assertLess(len(spread), len(face) // 20, "%s: the lit face is not one colour" % name)
        return m

    def test_a_new_light_is_drawn_alike_in_the_editor_and_the_player(self):
        OUT.mkdir(parents=True, exist_ok=True)
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        with tempfile.TemporaryDirectory() as tmp, Display() as d:
            project = xharness.make_project(Path(tmp) / "lights")
            port = xharness.ClosedPort()  # the assistant port of this test's own
            self.addCleanup(port.close)
            install = xharness.editor_installation(Path(tmp) / "install", port.port)
            editor = d.start([str(install / "KX_Editor"), str(project), "Open"], cwd=install, env=boxes.env)
            wid = d.find_window(EDITOR_TITLE, program=editor, timeout=60)
            d.xdotool("windowfocus", "--sync", wid)
            d.wait_for(lambda im: all(55 <= v <= 85 for v in im.pixel(1100, 300)), wid=wid)  # the panels are up
            d.xdotool("mousemove", "--window", wid, *DLIGHT_BUTTON)
            d.xdotool("click", "1")
            # Esc twice: the start menu opens, then closes with the selection (no outline, no gizmo).
            image = d.wait_for(lambda im: im.pixel(*LIST_ROW0)[2] > im.pixel(*LIST_ROW0)[0] + 25, wid=wid)
            d.tap(wid, "Escape", "Escape")
            image = d.wait_for(lambda im: len(lit(shape_pixels(im, SCENE_VIEW))) > 300 and
                               not any(p[1] > p[0] + 60 for p in shape_pixels(im, SCENE_VIEW)), wid=wid)
            in_editor = self.check(image, SCENE_VIEW, "light-editor")
            d.tap(wid, "ctrl+s")
            level = project / "Levels" / "Main.json"
            deadline = time.time() + 20
            while time.time() < deadline and not json.loads(level.read_text())["shapes"]:
                time.sleep(0.2)
            self.assertTrue(json.loads(level.read_text())["shapes"], "the light was not saved")
            d.close_window(wid)
            self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)

            # The light as the editor saved it: its material data is left alone, only moved in
            # front of the player's camera (at the origin, looking along +Z).
            data = json.loads(level.read_text())
            [light] = data["shapes"]
            self.assertEqual(light["type"], 6)
            self.assertFalse(light.get("MatAssignments"))
            light["position"] = [0, 0, 5]
            level.write_text(json.dumps(data, indent=4))
            xharness.give_ui_document(project, "Main")
            xharness.make_runnable_folder(project)
            sim = d.start([xharness.binary("KX_Sim")], cwd=project, env=boxes.env)
            wid = d.find_window("Kelvara Engine™", program=sim, timeout=60)
            whole = (0, 0, 1280, 720)
            image = d.wait_for(lambda im: len(lit(shape_pixels(im, whole))) > 300, wid=wid)
            in_player = self.check(image, whole, "light-player")
            d.close_window(wid)
            self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
            self.assertNotIn("Failed to load material texture", sim.stderr)
        # The same face under the same light: the same colour in both programs.
        for a, b in zip(in_editor, in_player):
            self.assertLess(abs(a - b), 4, (in_editor, in_player))


if __name__ == "__main__":
    unittest.main()
