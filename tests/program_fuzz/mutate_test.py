"""The fuzzer's mutations on a small hand-made project: each applies to its file kind without
failing, and a seed gives the same mutations and the same files every time."""
import json
import os
import random
import shutil
import sys
import unittest
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import mutate  # noqa: E402
import seed  # noqa: E402
import tree  # noqa: E402

OUT = Path(os.environ.get("KX_TEST_OUT", ".")).resolve() / "program_fuzz_mutate"
FONT = Path("/usr/share/fonts/truetype/lato/Lato-Regular.ttf")
LIBRARY = Path("/usr/lib/x86_64-linux-gnu/libz.so.1")

SHAPE = {
    "name": "Box", "type": 10, "vert": [[0, 0, 0, 1], [1, 0, 0, 1], [0, 1, 0, 1]], "indices": [0, 1, 2],
    "UV": [[0, 0], [1, 0], [0, 1]], "VColors": [[1, 1, 1]] * 3, "MatZones": {"0": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]},
    "MatAssignments": {"0": 0},
    "gltfAnimationData": {
        "nodes": [{"name": "a", "parentIndex": -1, "children": [1]}, {"name": "b", "parentIndex": 0, "children": []}],
        "bones": [{"name": "a", "nodeIndex": 0, "weights": [{"vertexIndex": 0, "weight": 1.0}]}],
        "animations": [{"name": "Spin", "channels": [{"valuesPerKey": 4, "samplerIndex": 0, "targetNodeIndex": 0}],
                        "samplers": [{"inputTimes": [0, 1], "outputValues": [0, 0, 0, 1, 0, 0, 0, 1]}]}],
    },
}


def hand_made_project(root):
    """A project with one small file of every kind the fuzzer knows."""
    (root / "Levels").mkdir(parents=True)
    for folder in ("Textures", "Sounds", "Fonts", "Code", "Shaders", "backends/fonts"):
        (root / folder).mkdir(parents=True)
    level = {"ABI": "mod.so", "UIPath": "ui.rml", "fontPath": "Game.ttf", "shadowMapSize": 1024,
             "materials": [{"name": "M", "TexPath": "Textures/check.png"}], "shapes": [SHAPE],
             "sounds": ["Sounds/tone.wav"], "version": 0}
    (root / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))
    (root / "GameOInit.json").write_text(json.dumps({"shapes": [SHAPE], "materials": [], "sounds": []}, indent=4))
    (root / "GamePS.json").write_text('{\n    "OLevel": "Main"\n}')
    rows = seed.pixels()
    for name, encode in seed.TEXTURES.items():
        (root / name).write_bytes(encode(rows))
    with wave.open(str(root / "Sounds" / "tone.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\0\1" * 800)
    (root / "Sounds" / "tone.flac").write_bytes(b"fLaC\x00\x00\x00\x22" + b"\x10" * 34 + b"\xff\xf8" * 40)
    (root / "Sounds" / "tone.mp3").write_bytes(b"\xff\xfb\x90\x64" + b"\x55" * 400)
    shutil.copyfile(FONT, root / "Fonts" / "Game.ttf")
    shutil.copyfile(FONT, root / "backends" / "fonts" / "ui.ttf")
    shutil.copyfile(LIBRARY, root / "Code" / "mod.so")
    (root / "Code" / "ui.rml").write_text('<rml><head><link type="text/rcss" href="ui.rcss"/></head>'
                                          '<body><div id="a">A</div></body></rml>\n')
    (root / "Code" / "ui.rcss").write_text("body { color: #fff; }\n")
    (root / "Shaders" / "shader.hlsl").write_text("float4 main() : SV_Target { return 1; }\n")
    return root


class Mutations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for needed in (FONT, LIBRARY):
            if not needed.exists():
                raise RuntimeError("%s is missing (fonts-lato, zlib1g)" % needed)
        shutil.rmtree(OUT, ignore_errors=True)
        cls.base = hand_made_project(OUT / "base" / "Game")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)

    def fresh(self, name):
        target = OUT / "runs" / name / "Game"
        if target.parent.exists():
            shutil.rmtree(target.parent)
        tree.copy_tree(self.base, target)
        return target

    def test_every_mutation_applies_to_its_kind(self):
        for _, mutation in mutate.MUTATIONS:
            applied = []
            for s in range(12):
                project = self.fresh(mutation.__name__)
                with self.subTest(mutation=mutation.__name__, seed=s):
                    description = mutation(mutate.Target(random.Random(s), project))
                    if description:
                        applied.append(description)
                        # It names the entry it changed, with the entry's kind.
                        self.assertRegex(description, r"^\S+ \(")
                        self.assertNotEqual(tree.fingerprint(project), tree.fingerprint(self.base), description)
            self.assertGreater(len(applied), 6, mutation.__name__)

    def test_a_seed_gives_the_same_run(self):
        for s in (3, 11, 29):
            runs = []
            for attempt in range(2):
                project = self.fresh("again%d" % attempt)
                descriptions = mutate.mutate(mutate.Target(random.Random(s), project), 3)
                runs.append((descriptions, tree.fingerprint(project)))
            self.assertEqual(runs[0], runs[1])
            self.assertEqual(len(runs[0][0]), 3)

    def test_special_entries_are_never_opened(self):
        project = self.fresh("special")
        os.mkfifo(project / "Code" / "pipe")
        os.symlink("/dev/zero", project / "zero")
        os.symlink("loop", project / "loop")
        prints = tree.fingerprint(project)
        self.assertTrue(prints["Code/pipe"].startswith("fifo "))
        self.assertEqual(prints["zero"], "link -> /dev/zero")
        copy = OUT / "runs" / "special-copy" / "Game"
        tree.copy_tree(project, copy)
        self.assertEqual(tree.fingerprint(copy), prints)
        # Only regular files of a readable size are offered to the mutations.
        entries = mutate.Target(random.Random(0), project).entries()
        self.assertNotIn("Code/pipe", entries)
        self.assertNotIn("zero", entries)


if __name__ == "__main__":
    unittest.main()
