"""KX_Sim crashing inside a user module: one report, status 1, nothing of the module after it,
and children that start with default signal handling."""
import os
import platform
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"
MODULES = Path(os.environ.get("KX_BIN", ".")).resolve().parent / "tests" / "modules"
SEGV_LINE = "[Engine Crash] FATAL ERROR: The engine core was aborted due to: SIGSEGV (Segmentation Fault)\n"
SEGV_BOX = ["zenity", "--error", "--no-markup", "--title=Engine Crash",
            "--text=The engine core was aborted due to: SIGSEGV (Segmentation Fault)"]
DOCUMENT = '<rml><head></head><body><img id="screen" src=""/></body></rml>\n'
# A stand-in that writes the signal lines of its own status to <folder>/<name>-signals. It reads
# them with shell built-ins only: the shell blocks signals while it starts a command.
SIGNAL_PROBE = """#!/bin/sh
out="$KX_SIGNALS_OUT/${0##*/}"
while IFS= read -r line; do
  case "$line" in SigBlk:*|SigIgn:*) printf '%s\\n' "$line";; esac
done < /proc/self/status > "$out.tmp"
mv "$out.tmp" "$out-signals"
"""


# pause(2) as the kernel counts it: its own call on x86-64, rt_sigsuspend where there is none.
PAUSE_CALLS = {"x86_64": ("34", "130"), "aarch64": ("133",)}.get(platform.machine(), ())


def threads_in_pause(pid):
    """How many threads of the process wait in pause(2), and how many it has."""
    tasks = list(Path("/proc/%d/task" % pid).iterdir())
    waiting = 0
    for task in tasks:
        try:
            waiting += (task / "syscall").read_text().split(" ", 1)[0] in PAUSE_CALLS
        except OSError:
            pass
    return waiting, len(tasks)


def wait_until(predicate, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class PlayerCrash(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.project = xharness.make_runnable_folder(Path(self.tmp.name) / "game")
        (self.project / "ui.rml").write_text(DOCUMENT)
        (self.project / "Code").mkdir()
        shutil.copy(MODULES / "crash_cases.so", self.project / "Code" / "crash_cases.so")
        level = self.project / "Levels" / "Main.json"
        level.write_text(level.read_text().replace('"ABI": ""', '"ABI": "crash_cases.so"'))
        self.boxes = FakeBoxes()

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def start(self, d, case, **env):
        environment = dict(self.boxes.env, KX_CRASH_CASE=case, **env)
        sim = d.start([xharness.binary("KX_Sim")], cwd=str(self.project), env=environment)
        return sim, d.find_window(TITLE, program=sim)

    def updates_after_crash(self):
        counter = self.project / "updates-after-crash"
        return int(counter.read_text()) if counter.exists() else 0

    def test_thread_crash_ends_the_player_once_the_box_is_closed(self):
        release = Path(self.tmp.name) / "close-box"
        with Display() as d:
            sim, wid = self.start(d, "thread", FAKEBOX_HOLD=str(release))
            # The box has written its whole record line once the record ends with a newline.
            record = self.boxes.record
            self.assertTrue(wait_until(lambda: record.exists() and record.read_text().endswith("\n")), sim.stderr)
            # While the box is open every other thread, the frame loop's among them, is held in
            # pause(2): closing the game window changes nothing, and the module is not called any more.
            def parked():
                waiting, threads = threads_in_pause(sim.proc.pid)
                return threads > 1 and waiting == threads - 1
            self.assertTrue(wait_until(parked), threads_in_pause(sim.proc.pid))
            updates = self.updates_after_crash()
            d.close_window(wid)
            self.assertTrue(sim.running())
            self.assertTrue(parked(), threads_in_pause(sim.proc.pid))
            self.assertEqual(self.updates_after_crash(), updates)
            self.assertLessEqual(updates, 1)
            self.assertFalse((self.project / "shutdown-ran").exists())
            release.touch()
            status = sim.wait(timeout=30)
        self.assertEqual(status, 1)
        self.assertEqual(sim.stderr.count("FATAL ERROR"), 1, sim.stderr)
        self.assertIn(SEGV_LINE, sim.stderr)
        self.assertEqual(self.boxes.calls(), [SEGV_BOX])
        self.assertFalse((self.project / "shutdown-ran").exists())
        self.assertEqual(self.updates_after_crash(), updates)

    def test_bus_error_floating_point_exception_and_illegal_instruction_are_reported(self):
        # A bus error is what a module file cut short gives when its missing pages are touched.
        cases = [("bus", "SIGBUS (Bus Error)"), ("fpe", "SIGFPE (Floating-Point Exception)")]
        if os.uname().machine == "x86_64":  # where the trap instruction is an illegal one
            cases.append(("ill", "SIGILL (Illegal Instruction)"))
        with Display() as d:
            for case, description in cases:
                with self.subTest(case=case):
                    record = self.boxes.record
                    record.unlink(missing_ok=True)
                    sim, _ = self.start(d, case)
                    status = sim.wait(timeout=60)
                    self.assertEqual(status, 1, sim.stderr)
                    message = "The engine core was aborted due to: " + description
                    self.assertIn("[Engine Crash] FATAL ERROR: " + message + "\n", sim.stderr)
                    self.assertEqual(sim.stderr.count("FATAL ERROR"), 1, sim.stderr)
                    self.assertEqual(self.boxes.calls(), [["zenity", "--error", "--no-markup", "--title=Engine Crash",
                                                           "--text=" + message]])
                    self.assertFalse((self.project / "shutdown-ran").exists())

    def test_crash_while_another_thread_holds_the_allocator_lock(self):
        with Display() as d:
            sim, _ = self.start(d, "locked")
            status = sim.wait(timeout=60)
        # A sanitizer's allocator has no lock that malloc_stats holds: there the module crashes
        # without one, and the report must come all the same.
        sanitized = os.environ.get("KX_SANITIZED") == "1"
        self.assertEqual((self.project / "holder-blocked").read_text(), "sanitizer\n" if sanitized else "1\n")
        self.assertEqual(status, 1)
        self.assertIn(SEGV_LINE, sim.stderr)
        self.assertEqual(self.boxes.calls(), [SEGV_BOX])
        self.assertFalse((self.project / "shutdown-ran").exists())

    def test_children_start_with_default_signals_and_an_empty_mask(self):
        # ffmpeg and zenity are stand-ins that report their own signal state.
        bindir = Path(self.tmp.name) / "probes"
        bindir.mkdir()
        for name in ("ffmpeg", "zenity"):
            (bindir / name).write_text(SIGNAL_PROBE)
            (bindir / name).chmod(0o755)
        (self.project / "clip.mp4").write_bytes(b"not looked at\n")
        with Display() as d:
            sim, _ = self.start(d, "children", KX_SIGNALS_OUT=str(self.project),
                                PATH=str(bindir) + ":" + self.boxes.env["PATH"])
            status = sim.wait(timeout=60)
        self.assertEqual((self.project / "pipe-ignored").read_text(), "1\n")
        self.assertEqual(status, 1, sim.stderr)
        self.assertIn(SEGV_LINE, sim.stderr)
        for name in ("ffmpeg", "zenity"):
            lines = (self.project / (name + "-signals")).read_text().split("\n")
            self.assertEqual(lines[:2], ["SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000"], name)


if __name__ == "__main__":
    unittest.main()
