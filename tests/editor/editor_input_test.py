"""KX_Editor's camera, picking, gizmo and shortcuts in a real window driven by xdotool.

The editor's start camera looks along +z from (0, 0, -5) at the project's one box on the origin,
drawn unlit (black) in the middle of the 1280 x 720 window. Keys and buttons are held for a
moment, as a person does, because the editor reads their state once per frame.
"""
import json
import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

TITLE = "Kelvara Engine™ 3D"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()))
SCENE = (124, 124, 124)  # the scene view's background
CENTRE = (640, 360)
HANDLE = 115  # arrows and rings reach 0.16 of the window height from the shape's centre
LEFT_OUTSIDE = (420, 400)  # just left of the box: where its selection outline is drawn
PANEL = (1100, 300)  # inside the Properties window


def background(pixel):
    return close_to(pixel, SCENE, 8)


def unlit(pixel):
    return all(v < 30 for v in pixel)


def orange(pixel):
    r, g, b = pixel
    return r > 220 and 150 < g < 225 and b < 100


def panel(pixel):
    return all(55 <= v <= 85 for v in pixel) and max(pixel) - min(pixel) <= 4


def level_shapes(project):
    return json.loads((Path(project) / "Levels" / "Main.json").read_text())["shapes"]


class EditorInput(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = Path(self.tmp.name) / "input project"
        subprocess.run([str(xharness.TOOLS / "kx_make_level"), str(self.project), "Main", "1"], check=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_editor(self, d, boxes=None):
        env = (boxes or FakeBoxes()).env
        editor = d.start([str(xharness.BIN / "KX_Editor"), str(self.project), "Open"], cwd=xharness.BIN, env=env)
        wid = d.find_window(TITLE, program=editor, timeout=60)
        image = d.wait_for(lambda im: unlit(im.pixel(*CENTRE)) and background(im.pixel(*LEFT_OUTSIDE)), wid=wid)
        self.assertTrue(unlit(image.pixel(*CENTRE)), image.pixel(*CENTRE))
        return editor, wid

    def close(self, d, editor, wid):
        d.close_window(wid)
        self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)

    @staticmethod
    def hold_key(d, wid, key, seconds=0.3):
        d.xdotool("keydown", "--window", wid, key)
        time.sleep(seconds)
        d.xdotool("keyup", "--window", wid, key)
        time.sleep(0.2)

    @staticmethod
    def drag(d, wid, start, end, steps=12):
        d.xdotool("mousemove", "--window", wid, *start)
        time.sleep(0.3)
        d.xdotool("mousedown", "1")
        time.sleep(0.3)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            d.xdotool("mousemove", "--window", wid, x, y)
            time.sleep(0.05)
        time.sleep(0.3)
        d.xdotool("mouseup", "1")
        time.sleep(0.3)

    def select_box(self, d, wid):
        self.drag(d, wid, (640, 450), (640, 450), steps=1)
        image = d.wait_for(lambda im: orange(im.pixel(*LEFT_OUTSIDE)), wid=wid)
        return image

    def save(self, d, wid):
        d.xdotool("keydown", "--window", wid, "Control_L")
        self.hold_key(d, wid, "s")
        d.xdotool("keyup", "--window", wid, "Control_L")

    def test_click_selects_and_the_x_arrow_moves_along_x_only(self):
        original = level_shapes(self.project)
        with Display() as d:
            editor, wid = self.run_editor(d)
            image = self.select_box(d, wid)
            image.save_png(OUT / "editor-input-selected.png")
            self.assertTrue(orange(image.pixel(*LEFT_OUTSIDE)), image.pixel(*LEFT_OUTSIDE))
            # A click on empty space clears the selection and the outline goes.
            self.drag(d, wid, (300, 650), (300, 650), steps=1)
            image = d.wait_for(lambda im: background(im.pixel(*LEFT_OUTSIDE)), wid=wid)
            self.assertTrue(background(image.pixel(*LEFT_OUTSIDE)), image.pixel(*LEFT_OUTSIDE))

            self.select_box(d, wid)
            self.drag(d, wid, (CENTRE[0] + 60, CENTRE[1]), (CENTRE[0] + 240, CENTRE[1]))
            image = d.wait_for(lambda im: background(im.pixel(600, 400)), wid=wid)
            image.save_png(OUT / "editor-input-moved.png")
            # The left edge went right; the bottom edge stayed where it was.
            self.assertTrue(background(image.pixel(600, 400)), image.pixel(600, 400))
            self.assertTrue(unlit(image.pixel(900, 400)), image.pixel(900, 400))
            self.assertTrue(unlit(image.pixel(900, 570)), image.pixel(900, 570))
            self.assertTrue(background(image.pixel(900, 590)), image.pixel(900, 590))
            self.save(d, wid)
            self.close(d, editor, wid)
        saved = level_shapes(self.project)
        self.assertEqual(len(saved), 1)
        x, y, z = saved[0]["position"]
        self.assertGreater(x, 0.8)  # 180 pixels at 5 units away: about one unit
        self.assertEqual((y, z), (0, 0))
        for key in ("rotation", "scale"):
            for got, want in zip(saved[0][key], original[0][key]):
                self.assertAlmostEqual(got, want, places=5)
        # Everything else is as it was.
        for key in set(original[0]) - {"position", "rotation", "scale"}:
            self.assertEqual(saved[0][key], original[0][key], key)

    def test_the_rotate_ring_turns_the_shape(self):
        with Display() as d:
            editor, wid = self.run_editor(d)
            self.select_box(d, wid)
            self.hold_key(d, wid, "2")
            # The ring about z faces the camera: from 45 degrees up-right to straight up.
            a = int(HANDLE * 0.7071)
            self.drag(d, wid, (CENTRE[0] + a, CENTRE[1] - a), (CENTRE[0], CENTRE[1] - HANDLE))
            # Turned an eighth, the box's corners no longer fill the old square's corner, and its
            # left corner reaches past the old left edge.
            image = d.wait_for(lambda im: background(im.pixel(440, 560)), wid=wid)
            image.save_png(OUT / "editor-input-turned.png")
            self.assertTrue(background(image.pixel(440, 560)), image.pixel(440, 560))
            self.assertTrue(unlit(image.pixel(390, CENTRE[1])), image.pixel(390, CENTRE[1]))
            self.save(d, wid)
            self.close(d, editor, wid)
        saved = level_shapes(self.project)
        rx, ry, rz = saved[0]["rotation"]
        self.assertAlmostEqual(rx, 0, places=3)
        self.assertAlmostEqual(ry, 0, places=3)
        self.assertAlmostEqual(abs(rz), 45, delta=3)
        self.assertEqual(saved[0]["position"], [0, 0, 0])

    def test_ctrl_s_writes_what_the_editor_holds(self):
        # The level is replaced by a hand-written one; saving writes the editor's scene back.
        before = (self.project / "Levels" / "Main.json").read_text()
        with Display() as d:
            editor, wid = self.run_editor(d)
            (self.project / "Levels" / "Main.json").unlink()
            self.save(d, wid)
            deadline = time.time() + 20
            while not (self.project / "Levels" / "Main.json").exists() and time.time() < deadline:
                time.sleep(0.2)
            self.close(d, editor, wid)
        after = (self.project / "Levels" / "Main.json").read_text()
        self.assertEqual(json.loads(after), json.loads(before))

    def test_camera_keys_and_wheel_move_the_view(self):
        with Display() as d:
            editor, wid = self.run_editor(d)
            first = d.screenshot(wid)
            first.save_png(OUT / "editor-input-camera-start.png")
            # D moves the camera towards +x: the box goes left on the screen.
            self.hold_key(d, wid, "d", 0.25)
            image = d.wait_for(lambda im: background(im.pixel(850, 400)), wid=wid)
            image.save_png(OUT / "editor-input-camera-right.png")
            self.assertTrue(unlit(first.pixel(850, 400)), first.pixel(850, 400))
            self.assertTrue(background(image.pixel(850, 400)), image.pixel(850, 400))
            self.assertTrue(unlit(image.pixel(*LEFT_OUTSIDE)), image.pixel(*LEFT_OUTSIDE))
            self.assertTrue(background(image.pixel(850, 200)) and background(image.pixel(850, 600)))
            # E moves it up: the box goes down, its top edge leaves the top of the view.
            top = d.screenshot(wid)
            self.assertTrue(unlit(top.pixel(500, 160)), top.pixel(500, 160))
            self.hold_key(d, wid, "e", 0.25)
            image = d.wait_for(lambda im: background(im.pixel(500, 160)), wid=wid)
            image.save_png(OUT / "editor-input-camera-up.png")
            self.assertTrue(background(image.pixel(500, 160)), image.pixel(500, 160))
            self.assertTrue(unlit(image.pixel(500, 590)), image.pixel(500, 590))
            # One wheel step forward goes 2.5 units closer: the box doubles in size and covers
            # the window's middle from edge to edge of the scene view.
            d.xdotool("mousemove", "--window", wid, 600, 650)
            d.xdotool("click", "4")
            image = d.wait_for(lambda im: unlit(im.pixel(200, 650)), wid=wid)
            image.save_png(OUT / "editor-input-camera-wheel.png")
            self.assertTrue(unlit(image.pixel(200, 650)), image.pixel(200, 650))
            self.close(d, editor, wid)

    def test_middle_drag_turns_the_camera(self):
        with Display() as d:
            editor, wid = self.run_editor(d)
            first = d.screenshot(wid)
            # 100 pixels to the left with the middle button held: 10 degrees more yaw turn the
            # view to the left, so the box goes right.
            d.xdotool("mousemove", "--window", wid, 640, 650)
            time.sleep(0.3)
            d.xdotool("mousedown", "2")
            time.sleep(0.4)
            for _ in range(10):
                d.xdotool("mousemove_relative", "--", "-10", "0")
                time.sleep(0.05)
            time.sleep(0.4)
            d.xdotool("mouseup", "2")
            image = d.wait_for(lambda im: background(im.pixel(500, CENTRE[1])), wid=wid)
            image.save_png(OUT / "editor-input-turned-view.png")
            self.assertTrue(unlit(first.pixel(500, CENTRE[1])) and background(first.pixel(900, CENTRE[1])))
            self.assertTrue(background(image.pixel(500, CENTRE[1])), image.pixel(500, CENTRE[1]))
            self.assertTrue(unlit(image.pixel(900, CENTRE[1])), image.pixel(900, CENTRE[1]))
            # Released, the cursor is free again: a click selects the box where it now is.
            self.drag(d, wid, (800, 450), (800, 450), steps=1)
            image = d.wait_for(lambda im: orange(im.pixel(576, 400)), wid=wid)
            image.save_png(OUT / "editor-input-turned-selected.png")
            self.assertTrue(orange(image.pixel(576, 400)), image.pixel(576, 400))
            self.close(d, editor, wid)

    def test_f2_shows_the_camera_position_while_the_interface_is_hidden(self):
        text = "0.000000, 0.000000, -5.000000,  position, 90.000000 yaw, 0.000000 pitch"
        zenity = ["zenity", "--error", "--title= Position of Cam ", "--text=" + text]
        xmessage = ["xmessage", "-center", "-buttons", "OK", " Position of Cam : " + text + ", "]
        for status, expected in ((0, [zenity]), (1, [zenity, xmessage])):
            with self.subTest(zenity_status=status):
                boxes = FakeBoxes(zenity_status=status)
                try:
                    with Display() as d:
                        editor, wid = self.run_editor(d, boxes)
                        self.hold_key(d, wid, "F2")  # the interface is shown: nothing
                        self.hold_key(d, wid, "F1")
                        image = d.wait_for(lambda im: background(im.pixel(*PANEL)), wid=wid)
                        image.save_png(OUT / "editor-input-hidden.png")
                        self.assertTrue(background(image.pixel(*PANEL)), image.pixel(*PANEL))
                        self.hold_key(d, wid, "F2", 0.6)
                        deadline = time.time() + 20
                        while len(boxes.calls()) < len(expected) and time.time() < deadline:
                            time.sleep(0.2)
                        self.close(d, editor, wid)
                    time.sleep(0.5)
                    self.assertEqual(boxes.calls(), expected)
                finally:
                    boxes.cleanup()


if __name__ == "__main__":
    unittest.main()
