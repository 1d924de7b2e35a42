"""cmake --install into a temporary prefix: the demo project, the editor, the script editor and
the package build run from there on project folders anywhere, through the links in <prefix>/bin."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to, scene_colours

BUILD = xharness.BIN.parent
TOOLS = xharness.TOOLS
SOURCE = Path(os.environ.get("KX_SOURCE", ".")).resolve()
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "install"
PROGRAMS = ("KX_Sim", "KX_Editor", "KXIDE", "kx_make_demo")
BACKGROUND = (124, 124, 124)
EDITOR_TITLE = "Kelvara Engine™ 3D"
IDE_TITLE = "Kovrin Integrated Development Environment™"
IDE_FIELD = (47, 29, 179)
# The editor's controls (1280 x 720 window) that open the script editor on a new class.
TEXT_CODE, CLASS_FIELD, CLASS_CREATE = (267, 569), (330, 608), (300, 660)


def install(prefix):
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True, capture_output=True,
                   timeout=300)
    return Path(prefix)


def files_under(folder):
    return sorted(str(p.relative_to(folder)) for p in Path(folder).rglob("*"))


def make_demo(folder):
    subprocess.run([str(TOOLS.parent.parent / "tools" / "kx_make_demo"), str(folder)], check=True)
    return Path(folder)


def wait_until(condition, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline and not condition():
        time.sleep(0.1)
    return condition()


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.prefix = install(Path(cls.tmp.name) / "prefix")
        # The package build's tool stands in for the editor beside the installed programs.
        shutil.copy2(TOOLS / "kx_package_build", cls.prefix / "lib" / "kelvara" / "kx_package_build")
        cls.installed = files_under(cls.prefix)
        OUT.mkdir(parents=True, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.boxes = FakeBoxes()
        self.work = Path(tempfile.mkdtemp(prefix="kx-anywhere-"))

    def tearDown(self):
        self.boxes.cleanup()
        shutil.rmtree(self.work, ignore_errors=True)
        # Nothing the programs did wrote into the installation.
        self.assertEqual(files_under(self.prefix), self.installed)

    def test_layout_links_the_programs_into_bin(self):
        lib = self.prefix / "lib" / "kelvara"
        for program in PROGRAMS:
            link = self.prefix / "bin" / program
            self.assertTrue(link.is_symlink(), link)
            self.assertEqual(os.readlink(link), "../lib/kelvara/" + program)
            self.assertTrue(os.access(lib / program, os.X_OK), program)
        for resource in ("Shaders/shader.hlsl", "Shaders/shadow.hlsl", "KXAPI/CMakeLists.txt", "KXAPI/KXAPI.h",
                         "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf",
                         "backends/RmlUi-master/Samples/assets/LatoLatin-Regular.ttf"):
            self.assertTrue((lib / resource).is_file(), resource)
        self.assertTrue((self.prefix / "lib" / "cmake" / "KXAPI" / "KXAPIConfig.cmake").is_file())

    def test_demo_plays_from_the_installation_in_its_own_folder(self):
        project = make_demo(self.work / "demo")
        with Display() as d:
            sim = d.start([str(self.prefix / "bin" / "KX_Sim")], cwd=project, env=self.boxes.env)
            wid = d.find_window("Kelvara Engine™", program=sim, timeout=60)
            image = d.wait_for(lambda im: scene_colours(im)[2] > 2000, wid=wid, timeout=60)
            image.save_png(OUT / "installed-demo.png")
            red, green, floor = scene_colours(image)
            self.assertGreater(red, 300)
            self.assertGreater(green, 300)
            self.assertGreater(floor, 2000)
            self.assertFalse(close_to(image.pixel(40, 45), BACKGROUND))  # the caption's panel
            d.close_window(wid)
            self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
        self.assertNotIn("Failed to load", sim.stderr.replace("Failed to load user module", ""))
        self.assertEqual(self.boxes.calls(), [])

    def test_editor_starts_on_a_project_anywhere_and_opens_the_installed_script_editor(self):
        project = make_demo(self.work / "game")
        # The editor reads its settings from its working folder first: an assistant port of the test's own.
        port = xharness.ClosedPort()
        self.addCleanup(port.close)
        xharness.write_editor_settings(project, port.port)
        with Display() as d:
            editor = d.start([str(self.prefix / "bin" / "KX_Editor"), str(project), "Open"], cwd=project,
                             env=self.boxes.env)
            wid = d.find_window(EDITOR_TITLE, program=editor, timeout=60)
            panel = lambda im: all(55 <= v <= 85 for v in im.pixel(1100, 300))  # noqa: E731
            image = d.wait_for(panel, wid=wid, timeout=60)
            image.save_png(OUT / "installed-editor.png")
            self.assertTrue(panel(image), self.boxes.calls())
            d.xdotool("windowfocus", "--sync", wid)
            d.tap(wid, "ctrl+space")  # the Content window
            def blue(point):
                return lambda im: im.pixel(*point)[2] > im.pixel(*point)[0] + 25
            d.wait_for(blue(TEXT_CODE), wid=wid)

            def click(point):
                d.xdotool("mousemove", "--window", wid, *point)
                d.xdotool("click", "1")
            click(TEXT_CODE)
            d.wait_for(blue(CLASS_CREATE), wid=wid)  # the class-name popup
            click(CLASS_FIELD)
            d.type_text(wid, "Mover")
            click(CLASS_CREATE)
            found = []
            self.assertTrue(wait_until(lambda: found.extend(d.xdotool(
                "search", "--onlyvisible", "--name", "^" + IDE_TITLE.split("™")[0], check=False).split()) or found,
                timeout=60), "no script editor window: %r" % (self.boxes.calls(),))
            pid = int(d.xdotool("getwindowpid", found[0]))
            try:
                field = lambda im: close_to(im.pixel(400, 300), IDE_FIELD, 12)  # noqa: E731
                image = d.wait_for(field, wid=found[0])
                image.save_png(OUT / "installed-kxide.png")
                self.assertTrue(field(image), image.pixel(400, 300))
                argv = Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")[:-1]
                self.assertEqual(argv[0], str(self.prefix / "lib" / "kelvara" / "KXIDE").encode())
                self.assertEqual(Path("/proc/%d/cwd" % pid).resolve(), project.resolve())
            finally:
                os.kill(pid, 9)
            d.close_window(wid)
            self.assertEqual(editor.wait(timeout=60), 0, editor.stderr)
        self.assertEqual(self.boxes.calls(), [])

    def test_script_editor_runs_from_bin_on_a_file_anywhere(self):
        source = self.work / "Code" / "Mover.cpp"
        source.parent.mkdir(parents=True)
        source.write_text("int x;\n")
        with Display() as d:
            ide = d.start([str(self.prefix / "bin" / "KXIDE"), "Code/Mover.cpp"], cwd=self.work, env=self.boxes.env)
            found = []
            self.assertTrue(wait_until(lambda: found.extend(d.xdotool(
                "search", "--onlyvisible", "--name", "^" + IDE_TITLE.split("™")[0], check=False).split()) or found,
                timeout=60), ide.stderr if not ide.running() else "no window")
            wid = found[0]
            image = d.wait_for(lambda im: close_to(im.pixel(400, 300), IDE_FIELD, 12), wid=wid)
            self.assertTrue(close_to(image.pixel(400, 300), IDE_FIELD, 12), image.pixel(400, 300))
            d.close_window(wid)
            self.assertEqual(ide.wait(timeout=30), 0, ide.stderr)
        self.assertEqual(self.boxes.calls(), [])

    def test_package_build_from_the_installation_plays(self):
        project = make_demo(self.work / "Crates")
        (project / "CratesOInit.json").write_text(json.dumps({"shapes": [], "version": 0}))
        (project / "Code" / "Main.cpp").write_text((SOURCE / "modules" / "lobby" / "Lobby.cpp").read_text())
        tool = self.prefix / "lib" / "kelvara" / "kx_package_build"
        r = subprocess.run([str(tool), str(project), str(self.work / "out")], cwd=self.work, capture_output=True,
                           text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        package = self.work / "out" / "Crates"
        self.assertTrue((package / "Code" / "Build" / "Main.so").is_file())
        with Display() as d:
            sim = d.start([str(package / "Crates")], cwd=package, env=self.boxes.env)
            wid = d.find_window("Kelvara Engine™", program=sim, timeout=60)
            image = d.wait_for(lambda im: scene_colours(im)[2] > 2000, wid=wid, timeout=60)
            image.save_png(OUT / "installed-package.png")
            self.assertGreater(scene_colours(image)[2], 2000)
            d.close_window(wid)
            self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
        self.assertNotIn("Failed to load", sim.stderr)


if __name__ == "__main__":
    unittest.main()
