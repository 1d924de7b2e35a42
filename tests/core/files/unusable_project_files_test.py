"""KX_Sim and KX_Editor on a project whose settings, object-init file or start level is a folder
or a FIFO: each program ends with its own reader's message at once, never with a crash report
and never waiting on the FIFO."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

NOT_REGULAR = "not a regular file: "


def replace_with(path, kind):
    path.unlink(missing_ok=True)
    if kind == "folder":
        path.mkdir()
    else:
        os.mkfifo(path)


class UnusableProjectFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = Path(self.tmp.name) / "Demo"
        self.project.mkdir()
        xharness.make_project(self.project, "Start")
        xharness.give_ui_document(self.project, "Start")
        xharness.make_runnable_folder(self.project)
        (self.project / "DemoOInit.json").write_text('{"shapes": [{"type": 0, "name": "Template"}]}')
        self.files = {
            "settings": self.project / "DemoPS.json",
            "object-init": self.project / "DemoOInit.json",
            "start level": self.project / "Levels" / "Start.json",
        }
        self.saved = {name: path.read_bytes() for name, path in self.files.items()}
        self.boxes = FakeBoxes()

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def restore(self):
        for name, path in self.files.items():
            if path.is_dir():
                path.rmdir()
            else:
                path.unlink(missing_ok=True)
            path.write_bytes(self.saved[name])

    def run_program(self, display, args):
        env = dict(display.env)
        env.update(self.boxes.env)
        # A program that waited on the FIFO would hit the time-out and fail the test.
        r = subprocess.run(args, cwd=self.project, env=env, capture_output=True, text=True, timeout=60)
        return r.returncode, r.stderr

    def check_cases(self, args, expected):
        with Display() as d:
            for name, path in self.files.items():
                for kind in ("folder", "fifo"):
                    with self.subTest(file=name, kind=kind):
                        replace_with(path, kind)
                        try:
                            status, stderr = self.run_program(d, args)
                        finally:
                            self.restore()
                        want_status, want_line = expected[name]
                        self.assertEqual(status, want_status, stderr)
                        self.assertIn(want_line + "\n", stderr)
                        self.assertNotIn("Engine Crash", stderr)

    def test_player(self):
        p = os.path.realpath(self.project)
        self.check_cases([xharness.binary("KX_Sim")], {
            "settings": (1, "[Project Settings Read] FATAL ERROR: Can't read project settings: %s%s/DemoPS.json"
                         % (NOT_REGULAR, p)),
            "object-init": (1, "[Project Load Error] FATAL ERROR: Invalid Object Init file: %s%s/DemoOInit.json"
                            % (NOT_REGULAR, p)),
            "start level": (1, "[Level Load Error] FATAL ERROR: Invalid level file: %s%s/Levels/Start.json"
                            % (NOT_REGULAR, p)),
        })
        for call in self.boxes.calls():
            self.assertEqual(call[0], "zenity")
            self.assertNotIn("--title=Engine Crash", call)

    def test_editor(self):
        p = str(self.project)
        self.check_cases([xharness.binary("KX_Editor"), p, "Open"], {
            "settings": (1, "[Project Settings Read] FATAL ERROR: Can't read project settings: %s%s/DemoPS.json"
                         % (NOT_REGULAR, p)),
            "object-init": (255, "Failed to load project resources: Invalid Object Init file: %s%s/DemoOInit.json"
                            % (NOT_REGULAR, p)),
            "start level": (255, "Failed to load level: Invalid level file: %s%s/Levels/Start.json"
                            % (NOT_REGULAR, p)),
        })
        for call in self.boxes.calls():
            self.assertNotIn("--title=Engine Crash", call)


if __name__ == "__main__":
    unittest.main()
