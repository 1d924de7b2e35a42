"""The fuzzer's judgement of a run, on hand-made projects and stand-in programs of every outcome,
and the classifier's rules on observations alone."""
import os
import random
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import classify  # noqa: E402
import runner  # noqa: E402
import xharness  # noqa: E402

OUT = Path(os.environ.get("KX_TEST_OUT", ".")).resolve() / "program_fuzz_classify"
FAKE = xharness.TOOLS / "fake_window" if xharness.TOOLS else None
TITLE = "Fuzz stand-in"
# Short limits: every stand-in decides within a second, so a hang shows after a few.
LIMITS = runner.Limits(start=4, frame=3, close=3, play=(0.1, 0.1), rss=300 << 20)


class StandIns(unittest.TestCase):
    """Each stand-in program on a small project of its own, judged as the fuzzer judges a run."""

    @classmethod
    def setUpClass(cls):
        if FAKE is None or not FAKE.exists():
            raise RuntimeError("fake_window is missing: KX_TOOLS must name the built test tools")
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)
        cls.display = xharness.Display(640, 480)
        cls.display.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def judge(self, mode):
        folder = OUT / mode
        project = folder / "Game"
        (project / "Levels").mkdir(parents=True)
        (project / "Levels" / "Main.json").write_text('{"shapes": []}')
        os.mkfifo(project / "pipe")  # a FIFO in the project is fingerprinted without being opened
        os.symlink("/dev/zero", project / "zero")
        program = runner.Program([str(FAKE), mode, TITLE, str(project / "Levels" / "Main.json")], project, TITLE,
                                 runner.base_env())
        obs, verdict = runner.judge(self.display, program, {"project": project}, LIMITS, random.Random(1), folder,
                                    xharness.TOOLS / "xclose")
        record = {"seed": 7, "program": mode, "class": verdict.primary, "failures": verdict.failures,
                  "reason": verdict.reason}
        kept = runner.keep(folder, OUT / "kept", record)
        return obs, verdict, kept

    def test_each_outcome(self):
        cases = [
            # mode, primary class, failures, text in the reason
            ("clean", "clean", [], ""),
            ("dark", "clean", [], ""),
            ("refuse", "refusal", [], "Invalid level file"),
            ("silent", "silent", [], "status 255 without a message"),
            ("report", "crash", ["crash"], "crash report"),
            ("sanitizer", "crash", ["crash"], "AddressSanitizer"),
            ("signal", "crash", ["crash"], "killed by SIGSEGV"),
            ("hang", "hang", ["hang"], "no window and no exit"),
            ("deaf", "hang", ["hang"], "after the window was closed"),
            ("grow", "runaway", ["runaway"], "over the limit of 300 MB"),
            ("touch", "unsaved", ["unsaved"], "project: changed Levels/Main.json"),
        ]
        for mode, primary, failures, reason in cases:
            with self.subTest(mode=mode):
                obs, verdict, kept = self.judge(mode)
                self.assertEqual(verdict.primary, primary, verdict.reason)
                self.assertEqual(verdict.failures, failures)
                self.assertIn(reason, verdict.reason)
                if primary in ("clean", "refusal"):
                    self.assertIsNone(kept)
                    self.assertTrue((OUT / mode).exists())
                else:
                    # The reproducer: the project as left, the output and the record.
                    self.assertEqual(kept, OUT / "kept" / primary / ("7-" + mode))
                    for name in ("Game/Levels/Main.json", "stderr.txt", "stdout.txt", "run.json"):
                        self.assertTrue((kept / name).exists(), name)
                    self.assertFalse((OUT / mode).exists())
                if primary in ("hang", "runaway"):
                    self.assertTrue((kept / "backtrace.txt").exists())
                if mode == "clean":
                    self.assertTrue(obs.frame)
                if mode == "dark":
                    self.assertFalse(obs.frame)  # closed at the frame limit, then ended at once


class Rules(unittest.TestCase):
    """Observations alone: what each text and status counts as."""

    def test_table(self):
        O = classify.Observation
        cases = [
            (O(status=0, stderr="Failed to load material texture: Textures/a.png\n"), "clean"),
            (O(status=1, stderr="[Audio Initialization Error] FATAL ERROR: Failed to load sound\n"), "refusal"),
            (O(status=255, stderr="Failed to load level: Invalid level file\n"), "refusal"),
            (O(status=1, stderr=""), "silent"),
            (O(status=-7), "crash"),
            (O(status=-9, killed=True, close_hang=True), "hang"),
            (O(status=134, stderr="x\n"), "crash"),
            (O(status=1, stderr="terminate called after throwing an instance of 'std::bad_alloc'\n"), "crash"),
            (O(status=1, stderr="KX_Sim: gl.c:10: f: Assertion `n > 0' failed.\n"), "crash"),
            (O(status=1, stderr="/src/a.cpp:12:5: runtime error: signed integer overflow\n"), "crash"),
            (O(status=0, stderr="the text 'runtime error:' in a message\n"), "clean"),
            (O(status=1, stderr="==1==ERROR: AddressSanitizer: requested allocation size 0x7fffffff0 exceeds "
                                "maximum supported size\n"), "runaway"),
            (O(status=None, killed=True, runaway=True, peak_rss=3 << 30, rss_limit=2 << 30), "runaway"),
            (O(status=None, killed=True, output_runaway=True), "runaway"),
            (O(status=0, changed=["project: added Build"]), "unsaved"),
        ]
        for obs, expected in cases:
            with self.subTest(obs=obs):
                self.assertEqual(classify.classify(obs).primary, expected)

    def test_a_changed_module_may_crash_only_with_the_players_own_report(self):
        O = classify.Observation
        report = "[Engine Crash] FATAL ERROR: The engine core was aborted due to: SIGSEGV (Segmentation Fault)\n"
        cases = [
            (O(status=1, stderr=report), False, "crash"),
            (O(status=1, stderr=report), True, "refusal"),
            (O(status=-11), True, "crash"),  # killed without a report
            (O(status=1, stderr="/src/a.cpp:12:5: runtime error: signed integer overflow\n" + report), True, "crash"),
            (O(status=1, stderr=report, changed=["project: changed Levels/Main.json"]), True, "unsaved"),
        ]
        for obs, module_changed, expected in cases:
            with self.subTest(obs=obs, module_changed=module_changed):
                self.assertEqual(classify.classify(obs, module_changed).primary, expected)

    def test_all_failures_are_listed(self):
        obs = classify.Observation(status=-11, changed=["project: changed Levels/Main.json"])
        verdict = classify.classify(obs)
        self.assertEqual(verdict.primary, "crash")
        self.assertEqual(verdict.failures, ["crash", "unsaved"])


def tearDownModule():
    shutil.rmtree(OUT, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
