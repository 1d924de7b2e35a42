"""scripts/progress as the scripts use it: stage names and cmake's progress lines on standard output,
the whole output in the log, and the log's last lines on standard error when a step fails."""
import os
import shutil
import subprocess
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("KX_SOURCE", "../..")).resolve()
OUT = Path(os.environ.get("KX_TEST_OUT", "/nonexistent")) / "scripts.progress_test"

# A build's output: progress lines of both generators between compiler noise.
BUILD_OUTPUT = r"""-- Configuring done
[  3%] Building CXX object core/CMakeFiles/kx_core.dir/scene/scene.cpp.o
In file included from core/scene/scene.cpp:1:
[ 47%] Linking CXX static library libkx_core.a
[100%] Built target kx_core
[12/340] Building CXX object gfx/device.cpp.o
make[2]: Leaving directory
"""


def noise(n):
    return "".join("line %d of the log\n" % i for i in range(n))


class Progress(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)

    def tearDown(self):
        shutil.rmtree(OUT, ignore_errors=True)

    def run_script(self, body):
        """Runs body in bash under the scripts' options with scripts/progress sourced."""
        script = "set -euo pipefail\n. %s\n%s\n" % (SOURCE / "scripts" / "progress", body)
        return subprocess.run(["bash", "-c", script], cwd=OUT, capture_output=True, text=True, timeout=60)

    def test_steps(self):
        cases = [
            # (name, what the step prints, its status)
            ("build", BUILD_OUTPUT, 0),
            ("failed build", BUILD_OUTPUT + noise(60) + "core/x.cpp:3:1: error: expected ';'\n", 2),
            # Progress lines after the error do not push it out of the end shown.
            ("failed build, jobs still running", noise(3) + "core/x.cpp:3:1: error: expected ';'\n" +
             BUILD_OUTPUT * 20, 2),
            ("quiet step", "", 0),
            ("quiet failure", "", 7),
        ]
        for name, output, status in cases:
            with self.subTest(name=name):
                (OUT / "output.txt").write_text(output)
                progress = [line for line in output.splitlines() if line.startswith("[")]
                log = OUT / name.replace(" ", "-") / "step.log"
                r = self.run_script('stage "%s"\nlogged "%s" sh -c "cat output.txt; exit %d"\necho after'
                                    % (name, log, status))
                self.assertEqual(log.read_text(), output)  # the whole output, in a folder made for it
                self.assertFalse(Path(str(log) + ".status").exists())
                lines = r.stdout.splitlines()
                self.assertEqual(lines[0], "== " + name)
                if status == 0:
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(lines[1:], progress + ["after"])
                    self.assertEqual(r.stderr, "")
                else:
                    # The script ends there with the step's status, the log's end on standard error.
                    self.assertEqual(r.returncode, status)
                    self.assertEqual(lines[1:], progress)
                    err = r.stderr.splitlines()
                    self.assertEqual(err[0], "== failed with status %d: sh -c cat output.txt; exit %d"
                                     % (status, status))
                    self.assertEqual(err[1], "== the end of %s, without its progress lines:" % log)
                    others = [line for line in output.splitlines() if line not in progress]
                    self.assertEqual(err[2:], others[-40:])

    def test_a_failing_step_without_errexit_returns_its_status(self):
        r = subprocess.run(["bash", "-c", ". %s\nlogged out/step.log false\necho status $?"
                            % (SOURCE / "scripts" / "progress")], cwd=OUT, capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.stdout.splitlines()[-1], "status 1")


if __name__ == "__main__":
    unittest.main()
