"""KX_Sim reads the object-init file, the project settings and the start level of its working directory."""
import json
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TYPE = "[json.exception.type_error.302] "


class ProjectStart(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = Path(self.tmp.name) / "Demo"
        self.project.mkdir()
        xharness.make_project(self.project, "Start")
        xharness.make_runnable_folder(self.project)
        self.boxes = FakeBoxes()

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def run_sim(self, display):
        env = dict(display.env)
        env.update(self.boxes.env)
        r = subprocess.run([xharness.binary("KX_Sim")], cwd=self.project, env=env, capture_output=True,
                           text=True, timeout=60)
        return r.returncode, r.stderr

    def test_created_project_starts_and_closes(self):
        # The level creator's file is exactly the four-key empty level.
        self.assertEqual((self.project / "Levels" / "Start.json").read_text(),
                         '{\n    "ABI": "",\n    "shadowMapSize": 1024,\n    "shapes": [],\n    "version": 0\n}')
        self.assertEqual((self.project / "DemoPS.json").read_text(), '{\n    "OLevel": "Start"\n}')
        xharness.give_ui_document(self.project, "Start")
        (self.project / "DemoOInit.json").write_text(json.dumps(
            {"shapes": [{"type": 0, "name": "Template"}], "materials": [{"name": "M1"}], "sounds": []}))
        with Display() as d:
            sim = d.start([xharness.binary("KX_Sim")], cwd=self.project, env=self.boxes.env)
            wid = d.find_window("Kelvara Engine™", program=sim)
            d.close_window(wid)
            status = sim.wait(timeout=30)
        self.assertEqual(status, 0, sim.stderr)
        # The empty module name of a new level means the level has no module: nothing to report.
        self.assertEqual(sim.stderr, "")
        self.assertEqual(self.boxes.calls(), [])

    def test_broken_projects_end_with_their_report(self):
        level = self.project / "Levels" / "Start.json"
        settings = self.project / "DemoPS.json"
        oinit = self.project / "DemoOInit.json"
        cases = [
            ("broken level", level, '{"shapes": [], "fontPath": 5}',
             "Level Load Error", "Invalid level file: " + TYPE + "fontPath must be a string"),
            ("level not JSON", level, "shapes",
             "Level Load Error", "Invalid level file: [json.exception.parse_error.101] parse error at line 1, "
             "column 1: syntax error while parsing value - invalid literal; last read: 's'"),
            ("start level missing", settings, '{"OLevel": "Nowhere"}',
             "Level Load Error", "Failed to open level file: %s" % (self.project / "Levels" / "Nowhere.json")),
            ("start level with a folder", settings, '{"OLevel": "../Start"}',
             "Level Load Error", "Project name and level name must not be empty"),
            ("settings corrupted", settings, '{"OLevel": 3}',
             "Project Settings Read", "Project settings file is corrupted"),
            ("settings missing", settings, None, "Project Settings Read", "Can't open project settings"),
            ("object-init holds an array", oinit, "[]",
             "Project Load Error", "Invalid Object Init file: [json.exception.type_error.305] cannot use "
             "operator[] with a string argument with array"),
            ("object-init null", oinit, "null",
             "Project Load Error", "Invalid Object Init file: " + TYPE + "Level file must contain a shapes array"),
        ]
        with Display() as d:
            for what, path, text, title, message in cases:
                with self.subTest(what):
                    saved = path.read_bytes() if path.exists() else None
                    if text is None:
                        path.unlink()
                    else:
                        path.write_text(text)
                    try:
                        status, stderr = self.run_sim(d)
                    finally:
                        if saved is None:
                            path.unlink(missing_ok=True)
                        else:
                            path.write_bytes(saved)
                    self.assertEqual(status, 1, stderr)
                    self.assertIn("[%s] FATAL ERROR: %s\n" % (title, message), stderr)
                    self.assertEqual(self.boxes.calls()[-1],
                                     ["zenity", "--error", "--no-markup", "--title=" + title, "--text=" + message])


if __name__ == "__main__":
    unittest.main()
