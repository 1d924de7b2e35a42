"""KX_Sim plays a module's videos in the level's document through the real ffmpeg."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

TITLE = "Kelvara Engine™"
MODULES = Path(os.environ.get("KX_BIN", ".")).parent / "tests" / "modules"

DOCUMENT = """<rml><head><style>
body { margin: 0; }
img { display: block; width: 200px; height: 200px; }
</style></head><body>
  <img id="screen" src=""/>
  <img id="broken" src=""/>
</body></rml>
"""

RED = (255, 0, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


def near(pixel, colour):
    return xharness.close_to(pixel, colour, 40)


def make_video(path, graph, codec=("-pix_fmt", "yuv420p")):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", graph, *codec, str(path)],
                   check=True)


def ffmpeg_children(marker):
    """Pids of running processes whose command line names the marker folder."""
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if marker.encode() in (entry / "cmdline").read_bytes():
                    pids.append(int(entry.name))
            except OSError:
                pass
    return pids


class VideoWindow(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = Path(self.tmp.name)
        self.project = xharness.make_runnable_folder(root / "game")
        self.frames = root / "frames"
        self.frames.mkdir()
        (self.project / "ui.rml").write_text(DOCUMENT)
        videos = self.project / "Videos"
        videos.mkdir()
        (videos / "notes.mp4").write_text("not a video\n")
        code = self.project / "Code"
        code.mkdir()
        shutil.copy(MODULES / "video_cases.so", code / "video_cases.so")
        level = self.project / "Levels" / "Main.json"
        level.write_text(level.read_text().replace('"ABI": ""', '"ABI": "video_cases.so"'))
        self.boxes = FakeBoxes()
        self.env = dict(self.boxes.env)
        self.env["TMPDIR"] = str(self.frames)
        self.out = Path(os.environ.get("KX_TEST_OUT", self.tmp.name))

    def tearDown(self):
        self.boxes.cleanup()
        self.tmp.cleanup()

    def play_until(self, d, colour, shot_name):
        """Starts the player; returns it and its window once the element shows the colour."""
        sim = d.start([xharness.binary("KX_Sim")], cwd=self.project, env=self.env)
        wid = d.find_window(TITLE, program=sim)
        self.see(d, wid, colour, shot_name)
        return sim, wid

    def see(self, d, wid, colour, shot_name):
        shot = d.wait_for(lambda im: near(im.pixel(100, 100), colour), wid=wid, interval=0.05)
        shot.save_png(self.out / shot_name)
        self.assertTrue(near(shot.pixel(100, 100), colour), shot.pixel(100, 100))
        return shot

    def frame_folders(self):
        return sorted(p.name for p in self.frames.iterdir())

    def test_frames_advance_in_the_element_and_their_folder_goes(self):
        # Two seconds red, then two seconds blue.
        make_video(self.project / "Videos" / "clip.mp4",
                   "color=c=red:s=64x64:r=30:d=2[r];color=c=blue:s=64x64:r=30:d=2[b];[r][b]concat=n=2:v=1:a=0[out0]")
        with Display() as d:
            sim, wid = self.play_until(d, RED, "video_red.png")
            blue = self.see(d, wid, BLUE, "video_blue.png")
            # The element shows the video, not a full-window colour.
            self.assertFalse(near(blue.pixel(400, 100), BLUE), blue.pixel(400, 100))
            deadline = time.time() + 20
            while self.frame_folders() and time.time() < deadline:
                time.sleep(0.1)
            self.assertEqual(self.frame_folders(), [], "the folder outlived the video")
            d.close_window(wid)
            status = sim.wait(timeout=30)
        self.assertEqual(status, 0, sim.stderr)
        lines = [line for line in sim.stdout.splitlines() if line.startswith("[KXAPI] ")]
        self.assertEqual(lines, ["[KXAPI] clip started", "[KXAPI] missing refused", "[KXAPI] notes started"])
        self.assertIn("Cannot play video: RmlUi element not found: gone\n", sim.stderr)
        notes = self.project / "Videos" / "notes.mp4"
        failure = 'FFmpeg failed to decode video: "%s" (exit code ' % notes
        self.assertEqual(sim.stderr.count(failure), 1, sim.stderr)
        self.assertEqual(self.boxes.calls(), [])

    def test_closing_the_window_during_a_long_video_stops_its_decoder(self):
        # Ten minutes: the player only ends in time because it kills ffmpeg.
        make_video(self.project / "Videos" / "clip.mp4", "color=c=yellow:s=64x64:r=2:d=600", ("-c:v", "mjpeg"))
        with Display() as d:
            sim, wid = self.play_until(d, YELLOW, "video_long.png")
            self.assertTrue(ffmpeg_children(str(self.frames)))
            d.close_window(wid)
            status = sim.wait(timeout=30)
        self.assertEqual(status, 0, sim.stderr)
        self.assertEqual(self.frame_folders(), [])
        self.assertEqual(ffmpeg_children(str(self.frames)), [])


if __name__ == "__main__":
    unittest.main()
