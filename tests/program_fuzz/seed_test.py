"""The fuzzer's seed project, unmutated, plays clean in the real KX_Sim and opens clean in the real
KX_Editor: every file kind it holds is read without a complaint, so that what a mutation brings
about is the mutation's doing."""
import os
import random
import re
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import runner  # noqa: E402
import seed  # noqa: E402
import tree  # noqa: E402
import xharness  # noqa: E402

OUT = Path(os.environ.get("KX_TEST_OUT", ".")).resolve() / "program_fuzz_seed"
BUILD = xharness.BIN.parent if xharness.BIN else None
# The two formats the texture loader does not decode are the only complaint the seed brings.
EXPECTED_LINE = re.compile(r"^Failed to load material texture: (.*/)?Textures/check\.(ktx|sgi)$")


class SeedProject(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if BUILD is None:
            raise RuntimeError("KX_BIN must name the build's bin folder")
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)
        cls.inst = runner.Installation(xharness.BIN, xharness.TOOLS)
        cls.seed = seed.make(OUT / "seed" / "Game", cls.inst.bin,
                             {"kx_make_demo": BUILD / "tools" / "kx_make_demo",
                              "kx_fuzz_seed": cls.inst.tools / "kx_fuzz_seed"})
        cls.display = xharness.Display(1344, 784)
        cls.display.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)
        shutil.rmtree(OUT, ignore_errors=True)

    def test_it_names_a_file_of_every_kind(self):
        level = (self.seed / "Levels" / "Main.json").read_text()
        for name in list(seed.TEXTURES) + list(seed.SOUNDS) + [seed.FONT, seed.MODULE, "hud.rml"]:
            self.assertIn('"%s"' % name, level)
        self.assertTrue((self.seed / "GameOInit.json").is_file())
        self.assertTrue((self.seed / "GamePS.json").is_file())
        for name in ("Code/hud.rcss", "Code/base.rcss", "Models/box.obj", "Models/tri.gltf", "Models/tri.glb",
                     "Shaders/shader.hlsl", "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf"):
            self.assertTrue((self.seed / name).is_file(), name)

    def play(self, program_name):
        folder = OUT / program_name
        project = folder / "Game"
        tree.copy_tree(self.seed, project)
        env = runner.base_env()
        env.update(runner.fake_box_env(OUT, folder / "boxes.jsonl"))
        roots = {"project": project}
        if program_name == "KX_Editor":
            install = runner.make_install(self.inst, folder / "install")
            roots["install"] = install
            program = runner.Program([str(install / "KX_Editor"), str(project), "Open"], install,
                                     runner.EDITOR_TITLE, env)
        else:
            program = runner.Program([str(self.inst.bin / "KX_Sim")], project, runner.SIM_TITLE, env)
        limits = runner.Limits(play=(1.0, 1.0))
        return runner.judge(self.display, program, roots, limits, random.Random(0), folder, self.inst.xclose)

    def test_both_programs_run_it_clean(self):
        for program_name in ("KX_Sim", "KX_Editor"):
            with self.subTest(program=program_name):
                obs, verdict = self.play(program_name)
                self.assertEqual(verdict.primary, "clean", verdict.reason + "\n" + obs.stderr)
                self.assertEqual(obs.status, 0)
                self.assertTrue(obs.frame, "no frame was seen")
                self.assertEqual(obs.changed, [])
                unexpected = [line for line in obs.stderr.splitlines() if not EXPECTED_LINE.match(line)]
                self.assertEqual(unexpected, [], obs.stderr)


if __name__ == "__main__":
    unittest.main()
