"""The editor's package build with the real cmake: a project with two levels (the Lobby module and
a user module) packaged from an installation folder, the package played by its KX_Sim, and the
failures: cmake missing, a source that does not compile, hostile names, a stale cache of another
installation and a failed rebuild that must leave the previous package whole."""
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes, close_to

BIN = Path(os.environ.get("KX_BIN", ".")).resolve()
TOOLS = Path(os.environ.get("KX_TOOLS", ".")).resolve()
SOURCE = Path(os.environ.get("KX_SOURCE", ".")).resolve()
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir()))
TITLE = "Kelvara Engine™"
CLEAR = (124, 124, 124)  # the renderer's clear colour in the sRGB framebuffer
SUCCESS = "Сборка завершена"

GREETER = r"""
#include <cstdio>
#include "KXAPI.h"

static const KXAPI_HostTable* host;
static bool greeted;

extern "C" {
KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    host = table;
    char level[KXAPI_TEXT_SIZE];
    if (!host->GetLevelName(host->context, level)) return 0;
    char line[300];
    std::snprintf(line, sizeof line, "Greeter loaded in %s", level);
    host->Log(host->context, line);
    return 1;
}
KXAPI_EXPORT void KXAPI_Update(float) {
    if (greeted) return;
    greeted = true;
    host->Log(host->context, "Greeter first frame");
    if (FILE* f = std::fopen("module-done", "w")) std::fclose(f);
}
KXAPI_EXPORT void KXAPI_Shutdown() { host = nullptr; }
}
"""


def shape(name, position=(0, 0, 0), type_=0):
    """A one-triangle shape: the level writer keeps only shapes with geometry."""
    return {"name": name, "type": type_, "position": list(position), "rotation": [0, 0, 0], "scale": [1, 1, 1],
            "vert": [[-1, -1, 0, 1], [1, -1, 0, 1], [0, 1, 0, 1]], "indices": [0, 1, 2, 0, 2, 1],
            "VColors": [[1, 1, 1]] * 3, "UV": [[0, 0], [1, 0], [0.5, 1]]}


def write_level(project, name, abi, shapes=(), font=""):
    level = {"ABI": abi, "UIPath": "ui/Menu.rml", "fontPath": font, "shadowMapSize": 1024, "shapes": list(shapes),
             "version": 0}
    (project / "Levels").mkdir(parents=True, exist_ok=True)
    (project / "Levels" / (name + ".json")).write_text(json.dumps(level, indent=4))


def make_project(root, name="Game"):
    """Start level on the Greeter module, a second level on Lobby, a document, a font, a texture."""
    project = Path(root) / name
    (project / "Code" / "ui").mkdir(parents=True)
    (project / "Code" / "Greeter.cpp").write_text(GREETER)
    shutil.copy(SOURCE / "modules" / "lobby" / "Lobby.cpp", project / "Code" / "Lobby.cpp")
    # The players' document: its text keeps clear of the corner the player test looks at.
    (project / "Code" / "ui" / "Menu.rml").write_text('<rml><body><p style="margin-left: 200px">Menu</p></body></rml>')
    (project / "Code" / "notes.txt").write_text("not packaged")
    (project / "Fonts").mkdir()
    shutil.copy(BIN / "backends" / "RmlUi-master" / "Samples" / "assets" / "LatoLatin-Regular.ttf",
                project / "Fonts" / "Title.ttf")
    (project / (name + "PS.json")).write_text(json.dumps({"OLevel": "Start"}, indent=4))
    (project / (name + "OInit.json")).write_text(json.dumps({"shapes": [], "version": 0}, indent=4))
    write_level(project, "Start", "Greeter.so", [shape("Box", (0, 0, 5))], font="Title.ttf")
    write_level(project, "Second", "Lobby.so", [shape("Player", (1, 2, 3))])
    # Temporary files that saves cut short by a crash left behind.
    for leftover in (".kx-save-Ab12Cd", ".Start.json.tmp-Xy34Zw"):
        (project / "Levels" / leftover).write_text('{"shapes": [')
    xharness.make_runnable_folder(project)  # the default texture; Shaders and backends as links
    for link in ("Shaders", "backends"):
        (project / link).unlink()
    return project


def make_install(root):
    """An installation folder like bin/: the build tool in the editor's place beside KX_Sim,
    its own copy of KXAPI, and the runtime resources."""
    install = Path(root)
    install.mkdir(parents=True)
    shutil.copy(TOOLS / "kx_package_build", install / "kx_package_build")
    shutil.copy(BIN / "KX_Sim", install / "KX_Sim")
    shutil.copytree(BIN / "KXAPI", install / "KXAPI")
    for name in ("Shaders", "backends"):
        os.symlink(BIN / name, install / name)
    return install


def package_build(install, project, output, level="Start", env=None, cwd=None, module=None):
    """Runs the build (with module as the editor's module choice for level, when given); returns
    (status, result text, everything the build printed)."""
    run = subprocess.run([str(install / "kx_package_build"), str(project), str(output), level] +
                         ([module] if module is not None else []),
                         capture_output=True, text=True, env=env, cwd=cwd, timeout=600)
    marker = "kx_package_build result:\n"
    result = run.stdout.rsplit(marker, 1)[1].rstrip("\n") if marker in run.stdout else ""
    return run.returncode, result, run.stdout + run.stderr


def tree_digest(folder):
    digest = {}
    for path in sorted(Path(folder).rglob("*")):
        if path.is_file() and not path.is_symlink():
            digest[str(path.relative_to(folder))] = hashlib.sha256(path.read_bytes()).hexdigest()
    return digest


class PackageBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = Path(cls.tmp.name)
        cls.install = make_install(root / "install")
        cls.project = make_project(root / "projects")
        cls.output = root / "out"
        cls.status, cls.result, cls.stderr = package_build(cls.install, cls.project, cls.output)
        cls.package = cls.output / "Game"

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_package_holds_the_layout(self):
        self.assertEqual((self.status, self.result), (0, SUCCESS + ": " + str(self.package)), self.stderr)
        k = self.package
        for entry in ("Game", "GamePS.json", "GameOInit.json", "Levels/Start.json", "Levels/Second.json",
                      "Textures/Default.png", "Fonts/Title.ttf", "Code/ui/Menu.rml", "Code/Build/Greeter.so",
                      "Code/Build/Lobby.so", "Shaders/shader.hlsl"):
            self.assertTrue((k / entry).is_file(), entry)
        self.assertTrue((k / "backends").is_dir())
        self.assertTrue(os.access(k / "Game", os.X_OK))
        self.assertEqual(sorted(p.name for p in (k / "Levels").iterdir()), ["Second.json", "Start.json"])
        for absent in ("Code/Greeter.cpp", "Code/Lobby.cpp", "Code/notes.txt", "Build"):
            self.assertFalse((k / absent).exists(), absent)
        start = json.loads((k / "Levels" / "Start.json").read_text())
        second = json.loads((k / "Levels" / "Second.json").read_text())
        self.assertEqual((start["ABI"], start["fontPath"]), ("Build/Greeter.so", "Fonts/Title.ttf"))
        self.assertEqual((second["ABI"], second["fontPath"]), ("Build/Lobby.so", ""))
        self.assertEqual([p.name for p in self.output.iterdir()], ["Game"], "no working folder is left")

    def test_packaged_player_plays_the_start_level_with_its_module(self):
        self.assertEqual(self.status, 0, self.result)
        boxes = FakeBoxes()
        try:
            with Display() as d:
                sim = d.start([str(self.package / "Game")], cwd=str(self.package), env=boxes.env)
                wid = d.find_window(TITLE, program=sim)
                image = d.wait_for(lambda im: (self.package / "module-done").exists()
                                   and close_to(im.pixel(2, 2), CLEAR)
                                   and not close_to(im.pixel(640, 420), CLEAR), wid=wid, timeout=60)
                image.save_png(str(OUT / "editor-package-player.png"))
                d.close_window(wid)
                status = sim.wait(timeout=30)
        finally:
            boxes.cleanup()
        self.assertEqual(status, 0, sim.stderr)
        self.assertTrue(close_to(image.pixel(2, 2), CLEAR), image.pixel(2, 2))
        # The start level's triangle at z = 5 covers the middle of the view.
        self.assertFalse(close_to(image.pixel(640, 420), CLEAR), image.pixel(640, 420))
        self.assertIn("[KXAPI] Greeter loaded in Start\n", sim.stdout)
        self.assertIn("[KXAPI] Greeter first frame\n", sim.stdout)
        self.assertNotIn("Failed to load user module", sim.stderr)

    def test_lobby_module_loads_from_its_packaged_level(self):
        lib = self.package / "Code" / "Build" / "Lobby.so"
        symbols = subprocess.run(["nm", "-D", "--defined-only", str(lib)], capture_output=True, text=True,
                                 check=True).stdout
        for entry in ("KXAPI_GetVersion", "KXAPI_Initialize", "KXAPI_Update", "KXAPI_Shutdown"):
            self.assertIn(entry, symbols)


class BuildFailures(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        self.install = make_install(self.root / "install")

    def tearDown(self):
        self.tmp.cleanup()

    def test_failures_are_reported_and_run_nothing_else(self):
        marker = self.root / "PWNED"
        hostile = "$(touch PWNED); touch PWNED"
        no_cmake = dict(os.environ, PATH=str(self.root / "empty-path"))
        log = lambda p: "\nПолный журнал сборки: " + str(p / "Build" / "KXAPI" / "Lobby.log")  # noqa: E731
        cases = [
            # (name, change to the project, environment, expected result (a function of the project), a line the
            # log holds, expected stderr)
            ("cmake missing", lambda p: None, no_cmake,
             lambda p: "CMake configure завершился с ошибкой для уровня Second.\n"
                       "Failed to start cmake: No such file or directory" + log(p),
             "Failed to start cmake: No such file or directory\n", "Failed to start cmake: "),
            ("source does not compile", lambda p: (p / "Code" / "Lobby.cpp").write_text("int x;\n#error stop here\n"),
             None,
             lambda p: "Сборка пользовательского кода уровня Second завершилась с ошибкой.\n"
                       "Code/Lobby.cpp:2:2: error: #error stop here" + log(p),
             "Code/Lobby.cpp:2:2: error: #error stop here\n", "Lobby.cpp"),
            ("module name with $( ) and ;", lambda p: write_level(p, "Second", hostile + ".so"), None,
             lambda p: "Недопустимое имя модуля для уровня Second: " + hostile + ".so", None, ""),
            ("module name with a quote", lambda p: write_level(p, "Second", 'a"b.so'), None,
             lambda p: 'Недопустимое имя модуля для уровня Second: a"b.so', None, ""),
            ("module name ..", lambda p: write_level(p, "Second", "...so"), None,
             lambda p: "Недопустимое имя модуля для уровня Second: ...so", None, ""),
            ("level named after no module", lambda p: write_level(p, "A;" + hostile, ""), None,
             lambda p: "Недопустимое имя модуля для уровня A;" + hostile + ": A;" + hostile, None, ""),
        ]
        for name, change, env, expected, logged, stderr in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                project = make_project(tmp)
                change(project)
                status, result, err = package_build(self.install, project, Path(tmp) / "out", env=env,
                                                    cwd=self.root)
                self.assertEqual((status, result), (1, expected(project)), err)
                if logged is not None:
                    # The whole output stays in the log, whose path the message names.
                    self.assertIn(logged.replace("Code/", str(project / "Code") + "/"),
                                  (project / "Build" / "KXAPI" / "Lobby.log").read_text())
                self.assertIn(stderr, err)
                self.assertFalse(marker.exists())
                self.assertEqual(list(Path(tmp).rglob("PWNED")), [])
                self.assertFalse((Path(tmp) / "out" / "Game").exists(), "a failed first build leaves no package")

    def test_the_open_levels_module_is_the_editors_choice(self):
        cases = [
            # (name, the start level's saved module file, the editor's choice, the modules the package holds)
            ("another module chosen", "Greeter.so", "Lobby.so", ["Lobby.so"]),
            ("a module chosen for a level saved without one", "", "Greeter.so", ["Greeter.so", "Lobby.so"]),
            ("the choice emptied", "Greeter.so", "", ["Lobby.so"]),
        ]
        for name, saved, chosen, modules in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                project = make_project(tmp)
                write_level(project, "Start", saved, [shape("Box", (0, 0, 5))], font="Title.ttf")
                status, result, err = package_build(self.install, project, Path(tmp) / "out", module=chosen)
                self.assertEqual(status, 0, result + err)
                package = Path(tmp) / "out" / "Game"
                start = json.loads((package / "Levels" / "Start.json").read_text())
                self.assertEqual(start["ABI"], "Build/" + chosen if chosen else "")
                self.assertEqual(sorted(p.name for p in (package / "Code" / "Build").iterdir()), sorted(modules))
                # The saved level is left as it was.
                self.assertEqual(json.loads((project / "Levels" / "Start.json").read_text())["ABI"], saved)

    def test_names_with_spaces_and_quotes_build(self):
        project = make_project(self.root, "Bob's (new) game")
        shutil.copy(project / "Code" / "Greeter.cpp", project / "Code" / "It's mine.cpp")
        write_level(project, "Start", "It's mine.so")
        status, result, err = package_build(self.install, project, self.root / "out")
        self.assertEqual(status, 0, result + err)
        package = self.root / "out" / "Bob's (new) game"
        self.assertTrue((package / "Code" / "Build" / "It's mine.so").is_file())
        self.assertTrue((package / "Bob's (new) game").is_file())

    def test_a_module_path_with_a_folder_builds_the_module_of_its_stem(self):
        project = make_project(self.root)
        write_level(project, "Start", "Build/Greeter.so")
        write_level(project, "Second", "../Lobby.so")
        status, result, err = package_build(self.install, project, self.root / "out")
        self.assertEqual(status, 0, result + err)
        package = self.root / "out" / "Game"
        for level, module in (("Start", "Build/Greeter.so"), ("Second", "Build/Lobby.so")):
            self.assertEqual(json.loads((package / "Levels" / (level + ".json")).read_text())["ABI"], module)
            self.assertTrue((package / "Code" / module).is_file(), module)
        self.assertEqual(sorted(p.name for p in (package / "Code" / "Build").iterdir()), ["Greeter.so", "Lobby.so"])

    def test_project_path_cmake_cannot_carry_is_refused(self):
        project = make_project(self.root, "Game $(touch PWNED)")
        status, result, err = package_build(self.install, project, self.root / "out", cwd=self.root)
        self.assertEqual(status, 1, err)
        self.assertTrue(result.startswith("Путь содержит символы, недопустимые для CMake: "), result)
        self.assertEqual(list(self.root.rglob("PWNED")), [])

    def test_failed_rebuild_leaves_the_previous_package_whole(self):
        project = make_project(self.root)
        output = self.root / "out"
        self.assertEqual(package_build(self.install, project, output)[0], 0)
        before = tree_digest(output / "Game")
        (project / "Code" / "Greeter.cpp").write_text("broken(")
        (project / "Code" / "ui" / "Menu.rml").unlink()
        status, result, _ = package_build(self.install, project, output)
        self.assertEqual((status, result.splitlines()[0]),
                         (1, "Сборка пользовательского кода уровня Start завершилась с ошибкой."))
        self.assertRegex(result, r"\nCode/Greeter\.cpp:1:\d+: error: ")
        self.assertEqual(tree_digest(output / "Game"), before)
        self.assertEqual([p.name for p in output.iterdir()], ["Game"])

    def test_cache_of_another_installation_is_cleared(self):
        project = make_project(self.root)
        self.assertEqual(package_build(self.install, project, self.root / "out")[0], 0)
        moved = make_install(self.root / "moved")
        status, result, printed = package_build(moved, project, self.root / "out")
        self.assertEqual(status, 0, printed)
        self.assertIn("[KXAPI] Clearing the CMake cache of another installation", printed)


if __name__ == "__main__":
    unittest.main()
