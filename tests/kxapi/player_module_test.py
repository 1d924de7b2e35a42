"""KX_Sim loading user modules: the failure line, silence without a module, running on."""
import os
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"


def run_until_window(project, stop=None):
    """Starts KX_Sim in project, waits for its window, closes it; returns (status, stdout, stderr)."""
    boxes = FakeBoxes()
    try:
        with Display() as d:
            sim = d.start([xharness.binary("KX_Sim")], cwd=project, env=boxes.env)
            wid = d.find_window(TITLE, program=sim)
            if stop:
                stop(d, wid)
            d.close_window(wid)
            status = sim.wait(timeout=30)
        return status, sim.stdout, sim.stderr
    finally:
        boxes.cleanup()


class EmptyModuleFile(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = xharness.make_runnable_folder(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def test_no_code_folder_prints_nothing(self):
        status, _, stderr = run_until_window(self.project)
        self.assertEqual(status, 0, stderr)
        self.assertNotIn("Failed to load user module", stderr)

    def test_code_folder_itself_fails_and_the_player_runs_on(self):
        (Path(self.project) / "Code").mkdir()
        status, _, stderr = run_until_window(self.project)
        self.assertEqual(status, 0, stderr)
        path = os.path.realpath(self.project) + "/Code/"
        self.assertIn('Failed to load user module: "%s"\n' % path, stderr)


if __name__ == "__main__":
    unittest.main()
