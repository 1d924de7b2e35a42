"""KX_Sim start-up failures: each ends with its fatal report, a box and status 1."""
import os
import shutil
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes


def run_sim(display_env, cwd, extra_env=None, timeout=60, program=None):
    """Runs KX_Sim to its end with fake dialog programs; returns (status, stderr, box calls)."""
    import subprocess
    boxes = FakeBoxes(**(extra_env or {}).pop("_boxes", {}))
    env = dict(display_env)
    env.update(boxes.env)
    env.update(extra_env or {})
    try:
        r = subprocess.run([program or xharness.binary("KX_Sim")], cwd=cwd, env=env, capture_output=True, text=True,
                           timeout=timeout)
        return r.returncode, r.stderr, boxes.calls()
    finally:
        boxes.cleanup()


class StartupFailures(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.folder = xharness.make_runnable_folder(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def expect_fatal(self, status, stderr, calls, message):
        line = "[Initialization Error] FATAL ERROR: " + message
        self.assertEqual(status, 1, stderr)
        self.assertIn(line + "\n", stderr)
        self.assertEqual(calls[0], ["zenity", "--error", "--no-markup", "--title=Initialization Error", "--text=" + message])

    def test_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        status, stderr, calls = run_sim(env, self.folder)
        self.expect_fatal(status, stderr, calls, "Failed to initialize GLFW")

    def test_display_without_opengl(self):
        with Display(extra_args=["-extension", "GLX"]) as d:
            status, stderr, calls = run_sim(d.env, self.folder)
        self.expect_fatal(status, stderr, calls, "Failed to create GLFW window")

    def test_opengl_older_than_4_5(self):
        with Display() as d:
            status, stderr, calls = run_sim(d.env, self.folder, {"MESA_GL_VERSION_OVERRIDE": "4.1"})
        self.expect_fatal(status, stderr, calls, "Failed to initialize the Diligent rendering backend")

    def test_missing_debug_font(self):
        # Neither the working directory nor the resource root (the program's folder, whose
        # backends folder is empty) holds the font.
        with tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as install, Display() as d:
            xharness.make_project(empty)
            install = Path(install)
            shutil.copy2(xharness.binary("KX_Sim"), install / "KX_Sim")
            os.symlink(Path(xharness.binary("Shaders")), install / "Shaders")
            (install / "backends").mkdir()
            status, stderr, calls = run_sim(d.env, empty, program=str(install / "KX_Sim"))
        self.expect_fatal(status, stderr, calls, "Failed to load the font")

    def test_xmessage_shows_the_report_when_zenity_fails(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        status, stderr, calls = run_sim(env, self.folder, {"_boxes": {"zenity_status": 1}})
        self.assertEqual(status, 1)
        self.assertEqual(calls[1], ["xmessage", "-center", "-buttons", "OK",
                                    "Initialization Error: Failed to initialize GLFW"])

    def test_status_is_one_without_any_dialog_program(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        status, stderr, calls = run_sim(env, self.folder, {"_boxes": {"absent": ("zenity", "xmessage")}})
        self.assertEqual(status, 1)
        self.assertIn("[Initialization Error] FATAL ERROR: Failed to initialize GLFW\n", stderr)
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
