"""KX_Sim's fatal box shows the message as written: markup characters as they are, a very long
message shortened with an ellipsis (standard error keeps all of it), xmessage when zenity fails."""
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

LIMIT = 4096
ELLIPSIS = "\u2026"


class FatalBox(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        # A project folder whose name a markup reader would take for an entity and a tag.
        self.project = Path(self.tmp.name) / "R&D <lab>"
        self.project.mkdir()
        xharness.make_project(self.project, "Start")
        xharness.make_runnable_folder(self.project)
        self.level = self.project / "Levels" / "Start.json"
        self.settings = self.project / "R&D <lab>PS.json"

    def tearDown(self):
        self.tmp.cleanup()

    def run_sim(self, display, boxes):
        env = dict(display.env)
        env.update(boxes.env)
        r = subprocess.run([xharness.binary("KX_Sim")], cwd=self.project, env=env, capture_output=True,
                           text=True, timeout=60)
        return r.returncode, r.stderr

    def fatal(self, display, boxes):
        """Runs the player into its fatal report; returns (title, message) from standard error."""
        status, stderr = self.run_sim(display, boxes)
        self.assertEqual(status, 1, stderr[:500])
        line = stderr.rstrip("\n").split("\n")[-1]
        title, _, message = line.partition("] FATAL ERROR: ")
        return title[1:], message

    def test_markup_characters_reach_the_box_as_written(self):
        self.settings.write_text('{"OLevel": "Nowhere"}')
        boxes = FakeBoxes()
        try:
            with Display() as d:
                title, message = self.fatal(d, boxes)
        finally:
            calls = boxes.calls()
            boxes.cleanup()
        self.assertEqual(message, "Failed to open level file: %s" % (self.project / "Levels" / "Nowhere.json"))
        self.assertEqual(calls, [["zenity", "--error", "--no-markup", "--title=" + title, "--text=" + message]])

    def test_a_long_message_is_shortened_in_the_box_only(self):
        # The reader's message quotes the unfinished 300 KB token.
        self.level.write_text('{"shapes": "' + "x" * 300 * 1024)
        cases = [
            ("zenity", {}, ["zenity", "--error", "--no-markup"]),
            ("zenity fails", {"zenity_status": 1}, ["xmessage", "-center", "-buttons", "OK"]),
            ("zenity absent", {"absent": ("zenity",)}, ["xmessage", "-center", "-buttons", "OK"]),
        ]
        with Display() as d:
            for name, box_options, head in cases:
                with self.subTest(name):
                    boxes = FakeBoxes(**box_options)
                    try:
                        title, message = self.fatal(d, boxes)
                        calls = boxes.calls()
                    finally:
                        boxes.cleanup()
                    self.assertGreater(len(message), 300 * 1024)
                    self.assertIn("x" * 300 * 1024, message)
                    shown = message[:LIMIT] + ELLIPSIS
                    if head[0] == "zenity":
                        self.assertEqual(calls, [head + ["--title=" + title, "--text=" + shown]])
                    else:
                        self.assertEqual(calls[-1], head + [title + ": " + shown])


if __name__ == "__main__":
    unittest.main()
