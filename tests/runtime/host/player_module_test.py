"""KX_Sim with real user modules: the failure line, the player running on, the host table
driven from modules, level switches inside the update entry and Lobby keeping the camera."""
import json
import os
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

TITLE = "Kelvara Engine™"
MODULES = Path(os.environ.get("KX_BIN", ".")).resolve().parent / "tests" / "modules"
LOBBY = Path(os.environ.get("KX_BIN", ".")).resolve() / "modules" / "Lobby.so"


def shape(name, position=(0, 0, 0), rotation=(0, 0, 0), type_=0, **extra):
    s = {"name": name, "type": type_, "position": list(position), "rotation": list(rotation),
         "scale": [1, 1, 1]}
    s.update(extra)
    return s


# The scene the host-cases module expects.
CASE_SHAPES = [
    shape("Player", (1, 2, 3), (90, 0, 0), 3),
    shape("Twin", meshId=77),
    shape("Twin", (8, 8, 8), meshId=77),
    shape(""),
    shape("Doomed"),
    # Type 9: built-in types 0 to 5 and 8 keep one whole-shape material only.
    shape("Mat", type_=9, MatAssignments={"-1": 0, "0": 0}),
]
TWO_MATERIALS = [{"name": "M0", "color": [1, 1, 1]}, {"name": "M1", "color": [1, 0, 0]}]


def write_level(project, name, shapes, abi, materials=None, sounds=None):
    level = {"ABI": abi, "shadowMapSize": 1024, "shapes": shapes, "version": 0}
    if materials is not None:
        level["materials"] = materials
    if sounds is not None:
        level["sounds"] = sounds
    (project / "Levels").mkdir(exist_ok=True)
    (project / "Levels" / (name + ".json")).write_text(json.dumps(level, indent=4))
    xharness.give_ui_document(project, name)


def make_game(root, module, shapes, abi=None, materials=None, start="Start"):
    """A runnable project whose start level names module, copied into Code/Build."""
    project = Path(root)
    project.mkdir(parents=True, exist_ok=True)
    (project / (project.name + "PS.json")).write_text(json.dumps({"OLevel": start}))
    if module is not None:
        (project / "Code" / "Build").mkdir(parents=True, exist_ok=True)
        shutil.copy(module, project / "Code" / "Build" / Path(module).name)
    write_level(project, start, shapes, abi if abi is not None else "Build/" + Path(module).name, materials)
    xharness.make_runnable_folder(project)
    return project


def run_game(project, wait_for_module=False, env=None):
    """Runs KX_Sim until its window has shown frames (and, when asked, until the module wrote
    "module-done" into the project), closes it; returns (status, stdout, stderr)."""
    boxes = FakeBoxes()
    try:
        with Display() as d:
            sim = d.start([xharness.binary("KX_Sim")], cwd=str(project), env=dict(boxes.env, **(env or {})))
            wid = d.find_window(TITLE, program=sim)
            # One screenshot after the window maps: frames have been presented by then.
            d.wait_for(lambda im: True, wid=wid)
            deadline = time.time() + 60
            while wait_for_module and not (Path(project) / "module-done").exists() and time.time() < deadline:
                time.sleep(0.05)
            d.close_window(wid)
            status = sim.wait(timeout=30)
        return status, sim.stdout, sim.stderr
    finally:
        boxes.cleanup()


def failure_line(project, abi):
    return 'Failed to load user module: "%s"\n' % (os.path.realpath(str(project)) + "/Code/" + abi)


class GameTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name) / "Game"
        self.root.mkdir()

    def tearDown(self):
        self.tmp.cleanup()


class RefusedModules(GameTest):
    def test_each_refused_module_is_reported_and_the_player_runs_on(self):
        text = Path(self.tmp.name) / "text.so"
        text.write_text("not a library")
        placed = lambda project, name: os.path.realpath(str(project)) + "/Code/Build/" + name  # noqa: E731
        cases = [
            # (name, module, whether initialise ran, the reason line's text after "Reason: ")
            ("no version entry", MODULES / "lobby_no_version.so", False, lambda p: "missing entry: KXAPI_GetVersion"),
            ("no update entry", MODULES / "no_update.so", False, lambda p: "missing entry: KXAPI_Update"),
            ("version 2", MODULES / "version2.so", False, lambda p: "version 2 found, 3 expected"),
            ("initialise returns 0", MODULES / "init_zero.so", True, lambda p: "KXAPI_Initialize returned 0"),
            ("not a library", text, False,
             lambda p: "cannot open: " + placed(p, "text.so") + ": file too short"),
            ("Lobby given a table of size 367", MODULES / "lobby_probe_367.so", False,
             lambda p: "KXAPI_Initialize returned 0"),
        ]
        for name, module, initialised, reason in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                project = make_game(Path(tmp) / "Game", module, [shape("Player")])
                status, stdout, stderr = run_game(project)
                self.assertEqual(status, 0, stderr)
                self.assertIn(failure_line(project, "Build/" + module.name) + "Reason: " + reason(project) + "\n",
                              stderr)
                self.assertEqual("initialise called" in stdout, initialised, stdout)
                self.assertNotIn("update called", stdout)
                self.assertNotIn("shutdown called", stdout)
                self.assertNotIn("probe shut down", stdout)

    def test_module_file_outside_the_code_folder_is_not_opened(self):
        for abi in ("../host_cases.so", "Build/../../host_cases.so", str(MODULES / "host_cases.so")):
            with self.subTest(abi), tempfile.TemporaryDirectory() as tmp:
                project = make_game(Path(tmp) / "Game", None, CASE_SHAPES, abi=abi)
                shutil.copy(MODULES / "host_cases.so", project / "host_cases.so")
                (project / "Code").mkdir()
                status, stdout, stderr = run_game(project)
                self.assertEqual(status, 0, stderr)
                self.assertIn("Failed to load user module: ", stderr)
                self.assertIn("\"\nReason: the module file lies outside the project's Code folder\n", stderr)
                self.assertNotIn("[KXAPI]", stdout)

    def test_missing_module_file_is_silent(self):
        project = make_game(self.root, None, [shape("Player")], abi="Build/Nothing.so")
        status, stdout, stderr = run_game(project)
        self.assertEqual(status, 0, stderr)
        self.assertNotIn("Failed to load user module", stderr)

    def test_empty_module_file_is_no_module(self):
        project = make_game(self.root, None, [shape("Player")], abi="")
        (project / "Code").mkdir()  # the folder an empty name would point at
        status, _, stderr = run_game(project)
        self.assertEqual(status, 0, stderr)
        self.assertNotIn("Failed to load user module", stderr)


class LoadedModules(GameTest):
    def test_host_cases_pass_through_the_players_table(self):
        project = make_game(self.root, MODULES / "host_cases.so", CASE_SHAPES, materials=TWO_MATERIALS)
        status, stdout, stderr = run_game(project)
        self.assertEqual(status, 0, stderr)
        self.assertIn("[KXAPI] host cases: passed\n", stdout)
        self.assertIn("[KXAPI] log without context\n", stdout)
        self.assertNotIn("host case failed", stdout)

    def test_levels_switch_inside_the_update_entry(self):
        project = make_game(self.root, MODULES / "level_cases.so", [shape("Player", (1, 0, 0)), shape("Box")])
        write_level(project, "Second", [shape("Other", (4, 0, 0)), shape("Other2")], "Build/level_cases.so")
        status, stdout, stderr = run_game(project, wait_for_module=True)
        self.assertEqual(status, 0, stderr)
        self.assertIn("[KXAPI] level cases: passed\n", stdout)
        self.assertNotIn("level case failed", stdout)
        # The reader's own message for the missing level, once per failed read.
        self.assertIn("Failed to load level: ", stderr)
        self.assertNotIn("Failed to load level sounds", stderr)

    def test_level_with_sounds_opened_by_the_module_starts_the_audio(self):
        """The start level has no sounds, so no audio device is open until the module opens a
        level that has some; going back to a level without sounds releases them."""
        project = make_game(self.root, MODULES / "level_cases.so", [shape("Player", (1, 0, 0)), shape("Box")])
        xharness.write_tone(project / "Sounds" / "hit.wav")
        write_level(project, "Second", [shape("Other", (4, 0, 0)), shape("Other2")], "Build/level_cases.so",
                    sounds=["Sounds/hit.wav"])
        log = Path(self.tmp.name) / "alsoft.log"
        status, stdout, stderr = run_game(project, wait_for_module=True,
                                          env={"ALSOFT_LOGLEVEL": "3", "ALSOFT_LOGFILE": str(log)})
        self.assertEqual(status, 0, stderr)
        self.assertIn("[KXAPI] level cases: passed\n", stdout)
        self.assertNotIn("Failed to load level sounds", stderr)
        self.assertEqual(log.read_text().count("alcOpenDevice: Created device"), 1, log.read_text()[-3000:])

    def test_lobby_keeps_the_camera_at_player(self):
        cases = [
            ("yaw 90 looks along +Z", [shape("Box", (9, 9, 9)), shape("Player", (1, 2, 3), (90, 0, 0))],
             "1.000 2.000 3.000 looking -0.000 0.000 1.000"),
            ("first of two players", [shape("Player", (-4, 0, 2)), shape("Player", (7, 7, 7), (90, 0, 0))],
             "-4.000 0.000 2.000 looking 1.000 0.000 0.000"),
        ]
        for name, shapes, first in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                project = make_game(Path(tmp) / "Game", MODULES / "lobby_probe.so", shapes)
                shutil.copy(LOBBY, project / "Code" / "Build" / "Lobby.so")
                status, stdout, stderr = run_game(project, wait_for_module=True)
                self.assertEqual(status, 0, stderr)
                self.assertIn("[KXAPI] camera before: 0.000 0.000 0.000 looking 0.000 0.000 1.000\n", stdout)
                self.assertIn("[KXAPI] camera first frame: " + first.replace("-0.000", "0.000") + "\n",
                              stdout.replace("-0.000", "0.000"))
                self.assertIn("[KXAPI] camera after the move: 5.000 6.000 7.000", stdout)
                self.assertIn("[KXAPI] probe shut down\n", stdout)
                self.assertNotIn("Failed to load user module", stderr)

    def test_lobby_without_player_leaves_the_camera(self):
        project = make_game(self.root, MODULES / "lobby_probe.so", [shape("Box", (9, 9, 9))])
        shutil.copy(LOBBY, project / "Code" / "Build" / "Lobby.so")
        status, stdout, stderr = run_game(project, wait_for_module=True)
        self.assertEqual(status, 0, stderr)
        self.assertIn("[KXAPI] camera first frame: 0.000 0.000 0.000 looking 0.000 0.000 1.000\n", stdout)


class LobbyOnScreen(GameTest):
    """The player looks along +Z from (10, 0, 0); a glowing red cube stands 5 ahead of it, far
    outside the view of the camera's start (the origin, looking along +Z)."""
    RED = [{"name": "Glow", "color": [1, 0, 0], "emission": 1}]

    SHAPES = [xharness.unit_cube("Target", (10, 0, 5)), shape("Player", (10, 0, 0), (90, 0, 0))]
    CLEAR = (124, 124, 124)

    @staticmethod
    def red(p):
        return p[0] > 150 and p[1] < 40 and p[2] < 40

    def screenshot(self, abi, until, name):
        """The window's pixels once until(image) holds (or after the wait gives up)."""
        project = make_game(self.root, LOBBY if abi else None, self.SHAPES, abi=abi, materials=self.RED)
        boxes = FakeBoxes()
        try:
            with Display() as d:
                sim = d.start([xharness.binary("KX_Sim")], cwd=str(project), env=boxes.env)
                wid = d.find_window(TITLE, program=sim)
                image = d.wait_for(until, wid=wid)
                image.save_png(os.path.join(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()), name))
                d.close_window(wid)
                self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
            return image
        finally:
            boxes.cleanup()

    def test_lobby_turns_the_view_to_what_player_faces(self):
        image = self.screenshot("Build/Lobby.so", lambda im: self.red(im.pixel(640, 360)), "kxapi-lobby-view.png")
        self.assertTrue(self.red(image.pixel(640, 360)), image.pixel(640, 360))
        self.assertTrue(close_to(image.pixel(5, 5), self.CLEAR), image.pixel(5, 5))

    def test_without_a_module_the_cube_is_out_of_view(self):
        # The camera never moves without a module: the first drawn frame is the view.
        image = self.screenshot("", lambda im: close_to(im.pixel(5, 5), self.CLEAR), "kxapi-no-module-view.png")
        self.assertTrue(close_to(image.pixel(5, 5), self.CLEAR), image.pixel(5, 5))
        self.assertTrue(close_to(image.pixel(640, 360), self.CLEAR), image.pixel(640, 360))


class TopDownOnScreen(GameTest):
    """A module opens the level with a 250-byte name, finds its cube by a 300-byte name, moves it
    to the origin and looks straight down on it from 6 above: the cube's top face fills the
    middle of the window (about 115 pixels across), the rest is the clear colour."""

    @staticmethod
    def middle_red(image):
        """Red pixels in the 80-pixel square at the window's centre."""
        return sum(LobbyOnScreen.red(image.pixel(x, y)) for y in range(320, 400, 4) for x in range(600, 680, 4))

    def test_long_names_and_a_straight_down_camera(self):
        shapes = [xharness.unit_cube("C" * 300, (50, 0, 0))]
        project = make_game(self.root, MODULES / "top_down.so", [shape("Start")], materials=LobbyOnScreen.RED)
        write_level(project, "L" * 250, shapes, "Build/top_down.so", LobbyOnScreen.RED)
        boxes = FakeBoxes()
        try:
            with Display() as d:
                sim = d.start([xharness.binary("KX_Sim")], cwd=str(project), env=boxes.env)
                wid = d.find_window(TITLE, program=sim)
                image = d.wait_for(lambda im: self.middle_red(im) > 100, wid=wid, timeout=60)
                image.save_png(os.path.join(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()),
                                            "kxapi-top-down-view.png"))
                d.close_window(wid)
                self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
        finally:
            boxes.cleanup()
        # Half of the 400 samples or more: the face covers the whole square (checkered or plain).
        self.assertGreater(self.middle_red(image), 100)
        for corner in ((5, 5), (1275, 5), (5, 715), (1275, 715), (640, 200), (640, 520)):
            self.assertTrue(close_to(image.pixel(*corner), LobbyOnScreen.CLEAR), (corner, image.pixel(*corner)))
        self.assertIn("[KXAPI] top down: found 1 moved 1 looking 1\n", sim.stdout)
        self.assertIn("[KXAPI] " + "g" * (100 * 1024) + "\n", sim.stdout)
        self.assertNotIn("Failed to load level: ", sim.stderr)


if __name__ == "__main__":
    unittest.main()
