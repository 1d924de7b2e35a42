"""KX_Editor's camera, picking, gizmo and shortcuts in a real window driven by xdotool.

The editor's start camera looks along +z from (0, 0, -5) at the project's one box on the origin,
drawn unlit (black) in the middle of the 1280 x 720 window. Shortcuts are tapped as a person
does, press and release at once, and the editor sees them even when a frame takes longer than
the tap; camera keys are held until the view has moved.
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
ROTATE_RADIO = (235, 41)  # the Gizmo window's Rotate button
START_NEW_LEVEL = (639, 318)  # a button of the start menu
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


def button(pixel):
    return pixel[2] > pixel[0] + 25


def active_radio(pixel):
    return pixel[2] > 200 and pixel[0] > 100


def wait_until(condition, timeout=30):
    """Polls a condition (a guard against a hanging test, not a timing check)."""
    deadline = time.time() + timeout
    while time.time() < deadline and not condition():
        time.sleep(0.05)
    return condition()


def unlit_run(image, y):
    """First and last column of the box's pixels on row y."""
    xs = [x for x in range(150, 1045) if unlit(image.pixel(x, y))]
    return (xs[0], xs[-1]) if xs else None


SCENE_VIEW = (150, 150, 1045, 720)  # left, top, right, bottom of the scene between the panels


def box_extent(image, step=4):
    """Left, right, top and bottom of the unlit box's pixels seen in the scene view (sampled every
    step pixels), or None."""
    left, top, right, bottom = SCENE_VIEW
    xs, ys = [], []
    for y in range(top + 2, bottom - 1, step):
        for x in range(left + 2, right - 1, step):
            if unlit(image.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    return (min(xs), max(xs), min(ys), max(ys)) if xs else None


def level_shapes(project):
    return json.loads((Path(project) / "Levels" / "Main.json").read_text())["shapes"]


class EditorInput(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        port = xharness.ClosedPort()
        self.addCleanup(port.close)
        self.install = xharness.editor_installation(Path(self.tmp.name) / "install", port.port)
        self.project = self.make_level("input project", 1)

    def make_level(self, name, count):
        project = Path(self.tmp.name) / name
        subprocess.run([str(xharness.TOOLS / "kx_make_level"), str(project), "Main", str(count)], check=True)
        return project

    def run_editor(self, d, boxes=None, project=None):
        if boxes is None:
            boxes = FakeBoxes()
            self.addCleanup(boxes.cleanup)
        editor = d.start([str(self.install / "KX_Editor"), str(project or self.project), "Open"], cwd=self.install,
                         env=boxes.env)
        wid = d.find_window(TITLE, program=editor, timeout=60)
        image = d.wait_for(lambda im: unlit(im.pixel(*CENTRE)) and background(im.pixel(*LEFT_OUTSIDE)), wid=wid,
                           timeout=60)
        self.assertTrue(unlit(image.pixel(*CENTRE)), image.pixel(*CENTRE))
        d.xdotool("windowfocus", "--sync", wid)
        return editor, wid

    def close(self, d, editor, wid):
        d.close_window(wid)
        self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)

    @staticmethod
    def drag(d, wid, start, end, steps=12):
        """Presses the left button at start, moves in steps to end and releases it there, as quickly
        as xdotool goes: the editor sees the press and the release where they happened."""
        d.xdotool("mousemove", "--window", wid, *start)
        d.xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            d.xdotool("mousemove", "--window", wid, x, y)
        d.xdotool("mouseup", "1")

    def select_box(self, d, wid):
        self.drag(d, wid, (640, 450), (640, 450), steps=1)
        image = d.wait_for(lambda im: orange(im.pixel(*LEFT_OUTSIDE)), wid=wid)
        return image

    @staticmethod
    def save(d, wid):
        d.tap(wid, "ctrl+s")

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
            # The drag's moves reach the window over several frames: wait for where it ends.
            def moved(im):
                return (background(im.pixel(600, 400)) and unlit(im.pixel(900, 400)) and unlit(im.pixel(900, 570))
                        and background(im.pixel(900, 590)))
            image = d.wait_for(moved, wid=wid)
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
            d.tap(wid, "2")
            d.wait_for(lambda im: active_radio(im.pixel(*ROTATE_RADIO)), wid=wid)
            # The ring about z faces the camera: from 45 degrees up-right to straight up.
            a = int(HANDLE * 0.7071)
            self.drag(d, wid, (CENTRE[0] + a, CENTRE[1] - a), (CENTRE[0], CENTRE[1] - HANDLE))
            # Turned an eighth, the box's corners no longer fill the old square's corner, and its
            # left corner reaches past the old left edge.
            image = d.wait_for(lambda im: background(im.pixel(440, 560)) and unlit(im.pixel(390, CENTRE[1])),
                               wid=wid)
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
            self.assertTrue(wait_until(lambda: (self.project / "Levels" / "Main.json").exists()))
            self.close(d, editor, wid)
        after = (self.project / "Levels" / "Main.json").read_text()
        self.assertEqual(json.loads(after), json.loads(before))

    @staticmethod
    def still(d, wid):
        """A screenshot once the box has stopped moving: the last of two with the same extent."""
        seen = []

        def same(im):
            seen.append(box_extent(im))
            return len(seen) > 1 and seen[-1] == seen[-2]
        return d.wait_for(same, wid=wid)

    def tap_until(self, d, wid, key, moved):
        """Taps the key until the box has moved as moved(extent) wants; each tap holds the key down for
        one frame, so the camera moves one frame's step a tap. The last still screenshot."""
        for _ in range(40):
            d.tap(wid, key)
            image = self.still(d, wid)
            if moved(box_extent(image)):
                return image
        self.fail("%s did not move the view as it should: %s" % (key, box_extent(image)))

    def test_camera_keys_and_wheel_move_the_view(self):
        with Display() as d:
            editor, wid = self.run_editor(d)
            first = d.screenshot(wid)
            first.save_png(OUT / "editor-input-camera-start.png")
            l0, r0, t0, b0 = box_extent(first)
            # D moves the camera towards +x: the box goes left on the screen, no higher or lower.
            image = self.tap_until(d, wid, "d", lambda e: e is not None and e[1] < r0 - 12)
            image.save_png(OUT / "editor-input-camera-right.png")
            l1, r1, t1, b1 = box_extent(image)
            self.assertLess(r1, r0 - 4)
            self.assertLess(l1, max(l0 - 4, SCENE_VIEW[0] + 1))
            self.assertEqual((t1, b1), (t0, b0))
            # E moves it up: the box goes down, its top edge comes out from under the panels,
            # and it goes no further left or right.
            image = self.tap_until(d, wid, "e", lambda e: e is not None and e[2] > SCENE_VIEW[1] + 4 and
                                   e[3] > b1 + 4)
            image.save_png(OUT / "editor-input-camera-up.png")
            l2, r2, t2, b2 = box_extent(image)
            self.assertEqual((l2, r2), (l1, r1))
            self.assertGreater(t2, SCENE_VIEW[1] + 4)
            self.assertGreater(b2, b1 + 4)
            # One wheel step forward goes 2.5 units closer: the box grows about the middle of the view.
            d.xdotool("mousemove", "--window", wid, 600, 650)
            d.xdotool("click", "4")

            def grown(im):
                extent = box_extent(im)
                return extent is not None and extent[1] - extent[0] > (r2 - l2) + 40
            image = d.wait_for(grown, wid=wid)
            image.save_png(OUT / "editor-input-camera-wheel.png")
            self.assertTrue(grown(image), (box_extent(image), (l2, r2, t2, b2)))
            self.close(d, editor, wid)

    def test_middle_drag_turns_the_camera(self):
        with Display() as d:
            editor, wid = self.run_editor(d)
            first = d.screenshot(wid)
            self.assertTrue(unlit(first.pixel(500, CENTRE[1])) and background(first.pixel(900, CENTRE[1])))
            # Pressed, the middle button captures the pointer: it is held in the middle of the window.
            d.xdotool("mousemove", "--window", wid, 640, 650)
            x0, y0 = d.pointer()
            d.xdotool("mousedown", "2")
            self.assertTrue(wait_until(lambda: d.pointer() == (x0, y0 - 650 + CENTRE[1])), d.pointer())
            # Moved left with the button held, the view turns to the left, so the box goes right
            # (the first look sample after the capture only records the pointer).
            def turned(im):
                return background(im.pixel(500, CENTRE[1])) and unlit(im.pixel(900, CENTRE[1]))
            image = first
            for _ in range(30):
                d.xdotool("mousemove_relative", "--", "-10", "0")
                image = d.wait_for(turned, wid=wid, timeout=1, interval=0.05)
                if turned(image):
                    break
            d.xdotool("mouseup", "2")
            image.save_png(OUT / "editor-input-turned-view.png")
            self.assertTrue(turned(image), (image.pixel(500, CENTRE[1]), image.pixel(900, CENTRE[1])))
            # Released, the pointer is free again: a click selects the box where it now is, and its
            # outline shows just outside its left edge.
            self.assertTrue(wait_until(lambda: d.pointer() == (x0, y0)), d.pointer())
            runs = []  # where the box stands once the view has stopped turning

            def still(im):
                runs.append(unlit_run(im, 400))
                return len(runs) > 1 and runs[-1] == runs[-2] and runs[-1] is not None
            self.assertTrue(still(d.wait_for(still, wid=wid)), runs[-3:])
            left, right = runs[-1]
            self.drag(d, wid, ((left + right) // 2, 450), ((left + right) // 2, 450), steps=1)
            image = d.wait_for(lambda im: orange(im.pixel(left - 3, 400)), wid=wid)
            image.save_png(OUT / "editor-input-turned-selected.png")
            self.assertTrue(orange(image.pixel(left - 3, 400)), image.pixel(left - 3, 400))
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
                        d.tap(wid, "F2", "F1")  # F2 while the interface is shown: nothing
                        image = d.wait_for(lambda im: background(im.pixel(*PANEL)), wid=wid)
                        image.save_png(OUT / "editor-input-hidden.png")
                        self.assertTrue(background(image.pixel(*PANEL)), image.pixel(*PANEL))
                        d.tap(wid, "F2")
                        wait_until(lambda: len(boxes.calls()) >= len(expected))
                        self.close(d, editor, wid)
                    self.assertEqual(boxes.calls(), expected)
                finally:
                    boxes.cleanup()

    def test_taps_act_once_on_a_level_whose_frames_take_longer_than_a_tap(self):
        # 10,000 boxes: each frame takes far longer than a tap, whose press and release arrive
        # together between two frames.
        heavy = self.make_level("heavy", 10000)
        with Display() as d:
            editor, wid = self.run_editor(d, project=heavy)
            d.tap(wid, "Escape")
            image = d.wait_for(lambda im: button(im.pixel(*START_NEW_LEVEL)), wid=wid, timeout=60)
            image.save_png(OUT / "editor-input-heavy-start-menu.png")
            self.assertTrue(button(image.pixel(*START_NEW_LEVEL)), "one Esc tap opens the start menu")
            d.tap(wid, "Escape")
            image = d.wait_for(lambda im: not button(im.pixel(*START_NEW_LEVEL)), wid=wid, timeout=60)
            self.assertFalse(button(image.pixel(*START_NEW_LEVEL)), "the next Esc tap closes it")
            level = heavy / "Levels" / "Main.json"
            level.unlink()
            d.tap(wid, "ctrl+s")
            self.assertTrue(wait_until(lambda: level.exists(), timeout=60), "a Ctrl+S tap saves")
            self.close(d, editor, wid)
        self.assertEqual(len(level_shapes(heavy)), 10000)


if __name__ == "__main__":
    unittest.main()
