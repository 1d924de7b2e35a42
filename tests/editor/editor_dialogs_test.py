"""KX_Editor's menus and dialogs in a real window, each a short scripted session: save and load,
the Level Creator, imports through the file browser, the material editor, the package build with
its Build Message, the script editor on a new class and the assistant against openssl s_server."""
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

TITLE = "Kelvara Engine™ 3D"
IDE_TITLE = "Kovrin Integrated Development Environment™"
IDE_FIELD = (47, 29, 179)  # the script editor's text field
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "dialogs"
MODELS = Path("/usr/share/assimp/models")
OBJ = MODELS / "OBJ" / "box.obj"
SOURCE = Path(os.environ.get("KX_SOURCE", ".")).resolve()
GLB = MODELS / "glTF2" / "BoxTextured-glTF-Binary" / "BoxTextured.glb"

# Window coordinates of controls (1280 x 720 window, 16-pixel interface font).
LIST_ROW = lambda n: (12, 41 + 26 * n)  # noqa: E731
CUBE_BUTTON = (18, 311)
DLIGHT_BUTTON = (40, 467)
START_SAVE, START_LOAD, START_BUILD = (639, 344), (639, 370), (639, 396)
LOAD_FIELD, LOAD_BUTTON = (560, 291), (480, 317)
TEXT_CODE, IMPORT, MATERIAL = (267, 569), (267, 621), (267, 647)
TILE = lambda n: (420 + 79 * n, 566)  # noqa: E731
CENTRE = (640, 360)
BROWSER_FIELD = (500, 515)
CLASS_FIELD, CLASS_CREATE = (330, 608), (300, 660)
CREATOR_TITLE, CREATOR_FIELD, CREATOR_CREATE = (640, 318), (597, 368), (497, 394)
ASSIST_INPUT = (1130, 694)
# The material editor (placed by ImGui at its default spot) and the Properties material combo.
MAT_NAME, MAT_RED, MAT_GREEN, MAT_BLUE, MAT_EMISSION = (110, 101), (99, 127), (166, 127), (233, 127), (130, 205)
MAT_CREATE, OTHER_FACES, MAT_PAINT_ITEM = (95, 303), (1120, 131), (1076, 198)
BOX_FACE = (640, 460)  # the cube at the origin fills the view; below the gizmo's handles
POS_Z_FIELD = (1100, 230)
LIGHT_INTENSITY_FIELD, LIGHT_DIRECTION_Z_FIELD = (1128, 117), (1102, 339)  # a directional light's
EMPTY_PANEL = (860, 100)  # inside the empty Physics Settings panel
SCENE = (124, 124, 124)  # the scene's clear colour


def installation(test, tmp):
    """The test's own installation folder, its assistant port closed for the test's duration."""
    port = xharness.ClosedPort()
    test.addCleanup(port.close)
    return xharness.editor_installation(Path(tmp) / "install", port.port, names=(
        "KX_Editor", "KXIDE", "KX_Sim", "KXAPI", "Shaders", "backends", "imgui-master"))


def make_level(project, count):
    subprocess.run([str(xharness.TOOLS / "kx_make_level"), str(project), "Main", str(count)], check=True)
    return Path(project)


def wait_until(condition, timeout=30):
    """Polls a condition (a guard against a hanging test, not a timing check)."""
    deadline = time.time() + timeout
    while time.time() < deadline and not condition():
        time.sleep(0.1)
    return condition()


def panel(pixel):
    return all(55 <= v <= 85 for v in pixel) and max(pixel) - min(pixel) <= 4


def button(pixel):
    """A button or combo box face: ImGui's blue."""
    return pixel[2] > pixel[0] + 25


def modal_dimmed(pixel):
    """The scene's grey lightened by a modal dialog's overlay."""
    return all(150 <= v <= 190 for v in pixel) and max(pixel) - min(pixel) <= 4


def dialog_box(image):
    """Left, top, right and bottom of the centred modal: the dark window on the dimmed screen."""
    row = [max(image.pixel(x, CENTRE[1])) < 110 for x in range(image.width)]
    left, right = row.index(True), len(row) - 1 - row[::-1].index(True)
    column = [max(image.pixel(left + 4, y)) < 110 or button(image.pixel(left + 4, y)) for y in range(image.height)]
    top = column.index(True)
    bottom = top + column[top:].index(False)
    return left, top, right, bottom


def question_buttons(image):
    """Centres of the three buttons of the centred modal (Save, Discard, Cancel), or None."""
    left, top, right, bottom = dialog_box(image)
    for y in range(top + 24, bottom):
        row = [r for r in image.runs(y, left, right, button) if 20 <= r[1] - r[0] <= 160]
        if len(row) == 3:
            return [((a + b) // 2, y + 8) for a, b in row]
    return None


def asking(image):
    return modal_dimmed(image.pixel(200, 200)) and question_buttons(image) is not None


def creator_shown(image):
    """A new project's Level Creator over the dimmed scene."""
    return modal_dimmed(image.pixel(600, 200)) and button(image.pixel(*CREATOR_TITLE))


def dominant(pixel, channel):
    """A colour led by one channel, well above the other two."""
    return all(pixel[channel] > v + 50 for i, v in enumerate(pixel) if i != channel)


def text_pixels(image, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(image.pixel(x, y)) > 170)


def refusal_pixels(image, x0, y0, x1, y1):
    """Pixels of the reddish refusal text."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if image.pixel(x, y)[0] > image.pixel(x, y)[1] + 60)


def choose_folder_button(image):
    """The folder browser's "Choose this folder" button, below the current folder's path (which
    takes one line or more)."""
    x = 470
    y = next(y for y in range(190, 400) if button(image.pixel(x, y)))
    return x, y + 8


def dialog_button(image, y):
    """The first button of the centred dialog crossing row y: its left edge is the first dark
    pixel of the row, and down that edge's column the title bar comes first, then the button."""
    x = next(x for x in range(160, CENTRE[0]) if max(image.pixel(x, y)) < 110) + 12
    rows = [button(image.pixel(x, r)) for r in range(200, 520)]
    title_end = rows.index(False, rows.index(True))
    return x, 200 + rows.index(True, title_end) + 4


def shapes(project, level="Main"):
    return json.loads((Path(project) / "Levels" / (level + ".json")).read_text())["shapes"]


def materials(project, level="Main"):
    return json.loads((Path(project) / "Levels" / (level + ".json")).read_text()).get("materials", [])


class EditorDialogs(unittest.TestCase):
    def setUp(self):
        self.boxes = FakeBoxes()
        self.tmp = tempfile.TemporaryDirectory()
        self.install = installation(self, self.tmp.name)
        OUT.mkdir(parents=True, exist_ok=True)

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def open(self, d, project, mode="Open", ready=lambda im: panel(im.pixel(1100, 300))):
        """Starts the editor and waits for its window to show ready (by default the panels)."""
        self.editor = d.start([str(self.install / "KX_Editor"), str(project), mode], cwd=self.install,
                              env=self.boxes.env)
        self.wid = d.find_window(TITLE, program=self.editor, timeout=60)
        self.d = d
        self.wait(ready)
        d.xdotool("windowfocus", "--sync", self.wid)
        return self.wid

    def wait(self, predicate, timeout=60):
        image = self.d.wait_for(predicate, wid=self.wid, timeout=timeout)
        if image is not None and not predicate(image):
            image.save_png(OUT / ("failed-%s.png" % self._testMethodName))
        self.assertTrue(image is not None and predicate(image), "the window did not show the expected state")
        return image

    def click(self, point, *modifiers):
        self.d.xdotool("mousemove", "--window", self.wid, *point)
        for m in modifiers:
            self.d.xdotool("keydown", m)
        self.d.xdotool("click", "1")
        for m in modifiers:
            self.d.xdotool("keyup", m)

    def click_to_open(self, point, watch):
        """Clicks point and waits until the pixel at watch changes: what the click opens covers it."""
        before = self.d.screenshot(self.wid).pixel(*watch)
        self.click(point)
        self.wait(lambda im: not close_to(im.pixel(*watch), before, 3))

    def saves_as(self, project, names, level="Main"):
        """Waits until the level file holds shapes of these names."""
        self.assertTrue(wait_until(lambda: [s["name"] for s in shapes(project, level)] == names),
                        [s["name"] for s in shapes(project, level)])

    def key(self, *keys):
        """Taps each key: pressed and released at once."""
        self.d.tap(self.wid, *keys)

    def type(self, text):
        self.d.type_text(self.wid, text)

    def shot(self, name):
        return self.d.screenshot(self.wid, OUT / name)

    def close(self):
        self.d.close_window(self.wid)
        self.assertEqual(self.editor.wait(timeout=60), 0, self.editor.stderr)

    def test_save_then_load_round_trips_and_a_failed_load_keeps_the_scene(self):
        project = make_level(Path(self.tmp.name) / "save 'me'", 1)
        with Display() as d:
            self.open(d, project)
            self.click(CUBE_BUTTON)
            self.wait(lambda im: button(im.pixel(*LIST_ROW(1))))
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_SAVE)))
            self.shot("start-menu.png")
            self.click(START_SAVE)
            self.saves_as(project, ["Box 0", "Cube 2"])
            saved = shapes(project)
            self.key("Escape")  # closes the start menu
            self.click(CUBE_BUTTON)  # an unsaved third shape
            self.wait(lambda im: button(im.pixel(*LIST_ROW(2))))
            (project / "Levels" / "Folder.json").mkdir()
            os.mkfifo(project / "Levels" / "Fifo.json")
            for name, rows in (("Missing", 3), ("Folder", 3), ("Fifo", 3), ("Main", 2)):
                self.key("Escape")
                self.wait(lambda im: button(im.pixel(*START_LOAD)))
                # The scene has unsaved changes: Load asks first, and Discard goes on to the Load window.
                before = self.d.screenshot(self.wid).pixel(*LOAD_FIELD)
                self.click(START_LOAD)
                question = self.wait(asking)
                question.save_png(OUT / ("load-question-%s.png" % name))
                self.click(question_buttons(question)[1])
                self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)) and
                          not close_to(im.pixel(*LOAD_FIELD), before, 3))
                self.click(LOAD_FIELD)
                self.type(name)
                self.click(LOAD_BUTTON)
                image = self.wait(lambda im: button(im.pixel(*LIST_ROW(rows - 1))) and
                                  not button(im.pixel(*LIST_ROW(rows))))
                image.save_png(OUT / ("load-%s.png" % name))
                if name != "Main":  # the failure is shown and the window stays
                    self.assertGreater(text_pixels(image, 470, 330, 810, 350), 20)
                    self.key("Escape")
            self.assertEqual(shapes(project), saved)
            self.close()

    def test_level_creator_makes_the_first_level_of_a_new_project(self):
        project = Path(self.tmp.name) / "fresh project"
        with Display() as d:
            self.open(d, project, "New", ready=creator_shown)
            self.click(CREATOR_CREATE)  # an empty name is refused in the dialog
            image = self.wait(lambda im: refusal_pixels(im, 470, 410, 810, 430) > 20)
            image.save_png(OUT / "level-creator-refused.png")
            self.assertTrue(self.editor.running())
            self.assertFalse(project.exists())
            self.click(CREATOR_FIELD)
            self.type("First")
            self.click(CREATOR_CREATE)
            image = self.wait(lambda im: panel(im.pixel(1100, 300)))
            image.save_png(OUT / "level-creator-done.png")
            self.assertEqual(shapes(project, "First"), [])
            settings = json.loads((project / "fresh projectPS.json").read_text())
            self.assertEqual(settings, {"OLevel": "First"})
            self.click(CUBE_BUTTON)
            self.wait(lambda im: button(im.pixel(*LIST_ROW(0))))
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_SAVE)))
            self.click(START_SAVE)
            self.saves_as(project, ["Cube"], "First")
            self.close()


    def test_imports_through_the_browser_add_template_tiles_and_shape_types(self):
        project = make_level(Path(self.tmp.name) / "imports", 1)
        with Display() as d:
            self.open(d, project)
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*IMPORT)))
            for n, model in enumerate((OBJ, GLB)):
                self.click(IMPORT)
                image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)))
                image.save_png(OUT / "import-browser.png")
                self.click(BROWSER_FIELD)
                self.type(str(model))
                self.key("Return")
                image = self.wait(lambda im: button(im.pixel(*TILE(n))) and not modal_dimmed(im.pixel(200, 200)))
            image.save_png(OUT / "import-tiles.png")
            self.click_to_open(TILE(1), (TILE(1)[0], TILE(1)[1] + 24))
            self.click((TILE(1)[0], TILE(1)[1] + 24))  # "Add to scene"
            self.wait(lambda im: button(im.pixel(*LIST_ROW(1))))
            self.key("Escape")  # closes the Content window
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_SAVE)))
            self.click(START_SAVE)
            self.saves_as(project, ["Box 0", "BoxTextured"])
            saved = shapes(project)
            self.assertEqual(saved[1]["type"], 11)  # the types after the built-in ones: box.obj, BoxTextured.glb
            self.close()

    def import_model(self, model, tile):
        self.click(IMPORT)
        self.wait(lambda im: modal_dimmed(im.pixel(200, 200)))
        self.click(BROWSER_FIELD)
        self.type(str(model))
        self.key("Return")
        self.wait(lambda im: button(im.pixel(*TILE(tile))) and not modal_dimmed(im.pixel(200, 200)))

    def save_with_ctrl_s(self, path):
        """Ctrl+S writes the level and the object-init file; waits for the object-init file to change."""
        before = path.read_bytes() if path.exists() else None
        self.key("ctrl+s")
        self.assertTrue(wait_until(lambda: path.exists() and path.read_bytes() != before))

    def test_an_import_after_reopening_gets_a_type_of_its_own(self):
        project = make_level(Path(self.tmp.name) / "reopen", 0)
        oinit = project / "reopenOInit.json"
        with Display() as d:
            self.open(d, project)
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*IMPORT)))
            self.import_model(OBJ, 0)
            self.save_with_ctrl_s(oinit)
            self.close()
        with Display() as d:
            self.open(d, project)
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*TILE(0))))
            self.import_model(GLB, 1)
            for n in (0, 1):  # "Add to scene" of each tile
                self.click_to_open(TILE(n), (TILE(n)[0], TILE(n)[1] + 24))
                self.click((TILE(n)[0], TILE(n)[1] + 24))
                self.wait(lambda im: button(im.pixel(*LIST_ROW(n))))
            self.save_with_ctrl_s(oinit)
            self.shot("reopened-imports.png")
            self.close()
        templates = [t for t in json.loads(oinit.read_text())["shapes"] if t["type"] > 9]
        self.assertEqual([(t["name"], t["type"]) for t in templates], [("box", 10), ("BoxTextured", 11)])
        added = shapes(project)
        self.assertEqual([s["type"] for s in added], [10, 11])
        # Each tile added its own model: the shapes carry the geometry of their templates.
        for shape, template in zip(added, templates):
            self.assertEqual(shape["vert"], template["vert"])
        self.assertNotEqual(added[0]["vert"], added[1]["vert"])

    def test_the_script_editor_starts_on_a_class_name_with_spaces_and_paths_are_refused(self):
        project = make_level(Path(self.tmp.name) / "code 'q' $(touch pwned)", 1)
        with Display() as d:
            self.open(d, project)
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*TEXT_CODE)))
            self.click(TEXT_CODE)
            self.wait(lambda im: button(im.pixel(*CLASS_CREATE)))  # the class-name popup
            self.click(CLASS_FIELD)
            self.type("a/b")
            self.click(CLASS_CREATE)
            image = self.wait(lambda im: refusal_pixels(im, 275, 675, 700, 695) > 20)
            image.save_png(OUT / "class-name-refused.png")
            self.click(CLASS_FIELD)
            self.key("ctrl+a")
            self.type("my Player")
            self.click(CLASS_CREATE)
            found = []
            self.assertTrue(wait_until(lambda: found.extend(d.xdotool(
                "search", "--onlyvisible", "--name", "^" + IDE_TITLE.split("™")[0], check=False).split()) or found,
                timeout=60), "no script editor window: %r" % self.boxes.calls())
            ide = found[0]
            pid = int(d.xdotool("getwindowpid", ide))
            try:
                field = lambda im: close_to(im.pixel(400, 300), IDE_FIELD, 12)  # noqa: E731
                image = d.wait_for(field, wid=ide)
                image.save_png(OUT / "class-kxide.png")
                self.assertTrue(field(image), image.pixel(400, 300))  # its empty text field is drawn
                argv = Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")[:-1]
                self.assertEqual(argv, [b"./KXIDE", str(project / "Code" / "my Player.cpp").encode()])
                self.assertEqual(Path("/proc/%d/cwd" % pid).resolve(), self.install.resolve())
            finally:
                os.kill(pid, 9)
            self.assertFalse((self.install / "pwned").exists())
            self.close()

    def test_package_build_shows_the_build_message(self):
        project = make_level(Path(self.tmp.name) / "games" / "packed", 1)
        # What a package needs beyond a level: the object-init file and the start level's module.
        (project / "packedOInit.json").write_text(json.dumps({"shapes": [], "version": 0}))
        shutil.copy(SOURCE / "modules" / "lobby" / "Lobby.cpp", project / "Code" / "Main.cpp")
        with Display() as d:
            self.open(d, project)
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_BUILD)))
            self.click(START_BUILD)
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)))
            image.save_png(OUT / "build-browser.png")
            self.click(choose_folder_button(image))
            image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and text_pixels(im, 440, 330, 840, 390) > 50,
                              timeout=240)
            image.save_png(OUT / "build-message.png")
            package = Path(self.tmp.name) / "games" / "Build" / "packed"
            self.assertTrue((package / "packed").is_file())  # the player, named after the project
            self.assertTrue((package / "Code" / "Build" / "Main.so").is_file())
            self.assertEqual(json.loads((package / "Levels" / "Main.json").read_text())["ABI"], "Build/Main.so")
            # The message names the package folder; its Close button closes the modal for good.
            self.click(dialog_button(image, CENTRE[1]))
            image = self.wait(lambda im: not modal_dimmed(im.pixel(200, 200)))
            image.save_png(OUT / "build-message-closed.png")
            self.assertTrue(button(image.pixel(*START_SAVE)))  # the start menu is back in front
            self.close()

    def build_new_project(self, d, project, level, place):
        """New, the Level Creator, place() adding and setting shapes, Ctrl+S and Build into the Build
        folder beside the project; returns the package folder."""
        self.open(d, project, "New", ready=creator_shown)
        self.click(CREATOR_FIELD)
        self.type(level)
        self.click(CREATOR_CREATE)
        self.wait(lambda im: panel(im.pixel(1100, 300)))
        place()
        self.key("ctrl+s")
        self.assertTrue(wait_until(lambda: (project / (project.name + "OInit.json")).exists()))
        self.key("Escape")
        self.wait(lambda im: button(im.pixel(*START_BUILD)))
        self.click(START_BUILD)
        image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)))
        self.click(choose_folder_button(image))
        image = self.wait(lambda im: modal_dimmed(im.pixel(200, 200)) and text_pixels(im, 440, 330, 840, 390) > 50,
                          timeout=240)
        image.save_png(OUT / ("%s-built.png" % project.name))
        self.close()
        return project.parent / "Build" / project.name

    def edit_field(self, point, text):
        """Types a value into a text field and leaves it, so that no later key reaches it."""
        self.click(point)
        self.d.key(self.wid, "ctrl+a")
        self.type(text)
        self.d.key(self.wid, "Return")
        self.click(EMPTY_PANEL)

    def add_box_ahead(self, row=0):
        """A box, the row-th shape of the List, moved from the origin, where it would hold the
        player's camera, 5 units ahead."""
        self.click(CUBE_BUTTON)
        self.wait(lambda im: button(im.pixel(*LIST_ROW(row))))
        self.click(LIST_ROW(row))
        self.wait(lambda im: button(im.pixel(*OTHER_FACES)))
        self.edit_field(POS_Z_FIELD, "5")
        self.wait(lambda im: close_to(im.pixel(450, 500), SCENE))  # the box got smaller

    def play(self, d, package, ready):
        """Plays the package's player in its folder until its window shows ready; returns the image
        and the player's exit status and standard error."""
        sim = d.start([str(package / package.name)], cwd=package, env=self.boxes.env)
        wid = d.find_window("Kelvara Engine™", program=sim, timeout=60)
        image = d.wait_for(ready, wid=wid)
        image.save_png(OUT / ("%s-plays.png" % package.name))
        d.close_window(wid)
        return image, sim.wait(timeout=30), sim.stderr

    def test_new_project_with_a_box_packages_and_plays_silently(self):
        """New, the Level Creator, one box moved in front of the player's camera, Ctrl+S and Build:
        the package has no UI document and no module and plays the box without a word."""
        project = Path(self.tmp.name) / "games" / "fresh"
        with Display() as d:
            package = self.build_new_project(d, project, "First", self.add_box_ahead)
        self.assertEqual([s["position"] for s in shapes(project, "First")], [[0, 0, 5]])
        packaged = json.loads((package / "Levels" / "First.json").read_text())
        self.assertEqual((packaged["ABI"], [s["position"] for s in packaged["shapes"]]), ("", [[0, 0, 5]]))
        self.assertTrue((package / "Textures" / "Default.png").is_file())
        with Display() as d:
            image, status, stderr = self.play(
                d, package, lambda im: max(im.pixel(640, 360)) < 30 and close_to(im.pixel(100, 100), SCENE))
        self.assertTrue(max(image.pixel(640, 360)) < 30, image.pixel(640, 360))  # the unlit box
        self.assertTrue(close_to(image.pixel(100, 100), SCENE), image.pixel(100, 100))
        self.assertEqual((status, stderr), (0, ""))

    def test_the_first_game_of_the_readme_plays_a_lit_box(self):
        """The README's first game: a directional light of intensity 1 turned towards the camera
        (Direction Z 0.5) and a box at Pos Z 5 play as a lit box in the middle of the window."""
        project = Path(self.tmp.name) / "games" / "Hopper"

        def place():
            self.click(DLIGHT_BUTTON)
            self.wait(lambda im: button(im.pixel(*LIST_ROW(0))))
            self.edit_field(LIGHT_INTENSITY_FIELD, "1")
            self.edit_field(LIGHT_DIRECTION_Z_FIELD, "0.5")
            self.add_box_ahead(row=1)

        with Display() as d:
            package = self.build_new_project(d, project, "Main", place)
        light, box = shapes(project)
        self.assertEqual((light["lightIntensity"], light["lightDirection"][2], box["position"]), (1, 0.5, [0, 0, 5]))
        lit = lambda p: max(p) > 150  # noqa: E731  (brighter than the grey clear colour, whatever its hue)
        with Display() as d:
            image, status, stderr = self.play(
                d, package, lambda im: lit(im.pixel(640, 360)) and close_to(im.pixel(100, 100), SCENE))
        self.assertTrue(lit(image.pixel(640, 360)), image.pixel(640, 360))
        self.assertTrue(close_to(image.pixel(100, 100), SCENE), image.pixel(100, 100))
        self.assertEqual((status, stderr), (0, ""))

    def set_field(self, point, text):
        """Types a value into a drag or slider field: Ctrl+click turns it into a text field."""
        self.click(point, "ctrl")
        self.key("ctrl+a")
        self.type(text)
        self.key("Return")

    def paint_material(self, red, green, blue):
        """Types a colour with emission 1 (the colour shows unlit) into the material editor and creates it."""
        self.wait(lambda im: button(im.pixel(*MAT_CREATE)))
        for point, value in ((MAT_RED, red), (MAT_GREEN, green), (MAT_BLUE, blue), (MAT_EMISSION, "1")):
            self.set_field(point, value)
        self.shot("material-editor.png")
        self.click(MAT_CREATE)

    def test_the_material_editor_colours_the_box(self):
        project = make_level(Path(self.tmp.name) / "paint", 1)
        with Display() as d:
            self.open(d, project)
            self.click(LIST_ROW(0))
            image = self.wait(lambda im: button(im.pixel(*OTHER_FACES)))
            image.save_png(OUT / "material-before.png")
            self.assertLess(max(image.pixel(*BOX_FACE)), 20)  # the cube is unlit: near black
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*MATERIAL)))
            self.click(MATERIAL)
            self.wait(lambda im: button(im.pixel(*MAT_CREATE)))
            self.click(MAT_NAME)
            self.type("Paint")
            self.paint_material("230", "30", "20")
            self.wait(lambda im: button(im.pixel(*TILE(0))) and not button(im.pixel(*MAT_CREATE)))
            self.click_to_open(OTHER_FACES, MAT_PAINT_ITEM)
            self.click(MAT_PAINT_ITEM)
            red = lambda im: dominant(im.pixel(*BOX_FACE), 0)  # noqa: E731
            image = self.wait(red)
            image.save_png(OUT / "material-red.png")
            self.click_to_open(TILE(0), (TILE(0)[0], TILE(0)[1] + 24))
            self.click((TILE(0)[0], TILE(0)[1] + 24))  # "Edit"
            self.paint_material("20", "40", "230")
            blue = lambda im: dominant(im.pixel(*BOX_FACE), 2)  # noqa: E731
            image = self.wait(blue)
            image.save_png(OUT / "material-blue.png")
            self.key("Escape")  # closes the Content window
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_SAVE)))
            self.click(START_SAVE)
            self.assertTrue(wait_until(lambda: len(materials(project)) == 2))
            level = json.loads((project / "Levels" / "Main.json").read_text())
            self.assertEqual([m["name"] for m in level["materials"]], ["Plain", "Paint"])
            for got, want in zip(level["materials"][1]["color"], (20 / 255, 40 / 255, 230 / 255)):
                self.assertAlmostEqual(got, want, places=3)
            self.close()

    def test_windows_opened_on_demand_show_every_label_whole(self):
        """At the editor's 1280 x 720, as first opened: the start menu's seven buttons, the
        Content window's four and the material editor's field labels."""
        def label_span(image, y, x0, x1):
            """Leftmost and rightmost glyph columns on the text rows around y, between x0 and x1."""
            xs = [x for x in range(x0, x1) for r in range(y - 6, y + 6) if min(image.pixel(x, r)) > 170]
            return (min(xs), max(xs)) if xs else None

        project = make_level(Path(self.tmp.name) / "whole", 1)
        with Display() as d:
            self.open(d, project)
            self.key("Escape")
            image = self.wait(lambda im: button(im.pixel(700, 422)))
            image.save_png(OUT / "whole-start-menu.png")
            # Seven whole buttons, right of their labels, Build and Cancel included; below Cancel
            # the menu ends inside the scene view.
            for row in range(7):
                self.assertTrue(button(image.pixel(700, 266 + 26 * row)), row)
                self.assertTrue(button(image.pixel(700, 258 + 26 * row)), row)
                self.assertTrue(button(image.pixel(700, 274 + 26 * row)), row)
            self.assertFalse(button(image.pixel(700, 450)))
            self.key("Escape")
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*MATERIAL)))
            self.click(MATERIAL)
            image = self.wait(lambda im: button(im.pixel(*MAT_CREATE)))
            image.save_png(OUT / "whole-content-and-material-editor.png")
            # The Content window's buttons hold their labels in their middle.
            for label, (x, y) in (("Text Code", TEXT_CODE), ("Kovrin Logic Code", (267, 595)), ("Import", IMPORT),
                                  ("Material", MATERIAL)):
                span = label_span(image, y, 170, 365)
                self.assertIsNotNone(span, label)
                self.assertGreaterEqual(span[1] - span[0], 8 * len(label) - 10, label)
                self.assertLess(abs((span[0] + span[1]) / 2 - x), 6, label)
            # Every label right of its field, whole (8 pixels a character, the last one narrower).
            rows = (("Name", 101), ("Color", 127), ("Roughness", 153), ("Metallic", 179), ("Emission", 205),
                    ("Transparency", 231))
            for label, y in rows:
                span = label_span(image, y, 292, 640)
                self.assertIsNotNone(span, label)
                self.assertGreaterEqual(span[1] - span[0], 8 * len(label) - 10, label)
            self.close()

    def test_the_material_editor_refuses_infinities(self):
        project = make_level(Path(self.tmp.name) / "infinite", 1)
        with Display() as d:
            self.open(d, project)
            self.key("ctrl+space")
            self.wait(lambda im: button(im.pixel(*MATERIAL)))
            self.click(MATERIAL)
            self.wait(lambda im: button(im.pixel(*MAT_CREATE)))
            self.click(MAT_NAME)
            self.type("Hot")
            self.set_field(MAT_EMISSION, "0.5")
            # Beyond a float: the field keeps the last finite value it held while typing ("1e3" at most).
            self.set_field(MAT_EMISSION, "1e39")
            self.shot("material-infinite.png")
            self.click(MAT_CREATE)
            self.wait(lambda im: button(im.pixel(*TILE(0))) and not button(im.pixel(*MAT_CREATE)))
            self.key("Escape")
            self.key("Escape")
            self.wait(lambda im: button(im.pixel(*START_SAVE)))
            self.click(START_SAVE)
            self.assertTrue(wait_until(lambda: len(materials(project)) == 2))
            # Frames after the save: Esc closes the start menu, and no save error has come up.
            self.key("Escape")
            image = self.wait(lambda im: not button(im.pixel(*START_SAVE)))
            image.save_png(OUT / "material-infinite-saved.png")
            self.assertFalse(modal_dimmed(image.pixel(200, 200)))  # no save error
            level = json.loads((project / "Levels" / "Main.json").read_text())
            self.assertEqual(level["materials"][1]["name"], "Hot")
            self.assertIn(level["materials"][1]["emission"], (0.5, 1.0, 1000.0))  # never null
            self.close()

    def start_s_server(self):
        """openssl s_server for one connection on a free port, once it accepts: the process and the
        list its output goes to. The editor's settings name its port."""
        for _ in range(5):  # the port may be taken between choosing and binding it
            port = xharness.free_port()
            server = subprocess.Popen(["openssl", "s_server", "-accept", str(port), "-cert", "server.crt",
                                       "-key", "server.key", "-naccept", "1"], cwd=self.install,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            got = []

            def read(server=server, got=got):
                for chunk in iter(lambda: os.read(server.stdout.fileno(), 4096), b""):
                    got.append(chunk)
            threading.Thread(target=read, daemon=True).start()
            if wait_until(lambda: b"ACCEPT" in b"".join(got) or server.poll() is not None) and \
                    b"ACCEPT" in b"".join(got):
                xharness.write_editor_settings(self.install, port)
                return server, got
            server.kill()
            server.wait()
        self.fail("openssl s_server does not start: %r" % got)

    def test_the_assistant_answers_through_openssl_s_server(self):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", str(self.install / "server.key"), "-out", str(self.install / "server.crt")],
                       check=True, capture_output=True)
        server, got = self.start_s_server()
        try:
            project = make_level(Path(self.tmp.name) / "ask", 1)
            with Display() as d:
                self.open(d, project)
                self.assertTrue(wait_until(lambda: b"CIPHER is" in b"".join(got)), got)
                self.click(ASSIST_INPUT)
                self.type("What is a mesh?")
                self.key("Return")
                self.assertTrue(wait_until(lambda: b"What is a mesh?" in b"".join(got)), got)
                server.stdin.write(b"Triangles sharing vertices $(touch pwned)\n")
                server.stdin.flush()
                image = self.wait(lambda im: text_pixels(im, 1052, 570, 1262, 586) > 30)
                image.save_png(OUT / "assistant-reply.png")
                self.assertFalse(panel(image.pixel(1200, 700)))
                self.close()
        finally:
            server.kill()
            server.wait()
        self.assertFalse((self.install / "pwned").exists())

if __name__ == "__main__":
    unittest.main()
