"""KX_Sim's start-up steps for the level's sounds and the runtime resources."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

RESOURCE_MESSAGE = "Failed to locate runtime resources (Shaders and backends)"

def make_project(folder, sounds):
    """A project named after its folder whose start level lists the given sound paths."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "Levels").mkdir(exist_ok=True)
    (folder / (folder.name + "PS.json")).write_text(json.dumps({"OLevel": "Main"}, indent=4))
    level = {"ABI": "", "shadowMapSize": 1024, "shapes": [], "sounds": sounds, "version": 0}
    (folder / "Levels" / "Main.json").write_text(json.dumps(level, indent=4))
    xharness.give_ui_document(folder, "Main")
    return folder


def sine(path, seconds=0.2, channels=1):
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=8000:duration=%g" % seconds, "-ac", str(channels), str(path)],
                   check=True)


class LevelSounds(unittest.TestCase):
    def setUp(self):
        # Under the system temp dir: no source or build tree above the copies.
        self.base = Path(tempfile.mkdtemp(prefix="kx-sim-")).resolve()
        self.addCleanup(shutil.rmtree, self.base, True)
        self.display = Display()
        self.display.__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def run_sim(self, program, cwd, extra_env=None):
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        env = dict(self.display.env)
        env.update(boxes.env)
        env.update(extra_env or {})
        r = subprocess.run([str(program)], cwd=cwd, env=env, capture_output=True, text=True, timeout=120)
        return r.returncode, r.stderr, boxes.calls()

    def expect_fatal(self, result, title, message):
        status, stderr, calls = result
        self.assertEqual(status, 1, stderr)
        self.assertTrue(stderr.endswith("[%s] FATAL ERROR: %s\n" % (title, message)), stderr)
        self.assertEqual(calls[0], ["zenity", "--error", "--no-markup", "--title=" + title, "--text=" + message])

    def test_sound_that_fails_to_load_ends_start_up(self):
        project = xharness.make_runnable_folder(make_project(self.base / "Demo", []))
        sine(project / "Sounds" / "hit.wav")
        (project / "Sounds" / "notes.wav").write_text("plain text\n")
        p = str(project)
        cases = [
            ("missing file", ["Sounds/hit.wav", "Sounds/missing.wav"],
             "Failed to load sound '%s/Sounds/missing.wav': Does not exist" % p),
            ("not audio", ["Sounds/notes.wav"], "Failed to load sound '%s/Sounds/notes.wav': Invalid file" % p),
            ("empty path", ["Sounds/hit.wav", ""], "Failed to load sound '%s/': Is a directory" % p),
            ("absolute path", ["/nonexistent/boom.flac"],
             "Failed to load sound '/nonexistent/boom.flac': Does not exist"),
            ("name too long", ["Sounds/" + "a" * 300 + ".wav"],
             "Failed to load sound '%s/Sounds/%s.wav': Path too long" % (p, "a" * 300)),
        ]
        for name, sounds, message in cases:
            with self.subTest(name):
                make_project(project, sounds)
                self.expect_fatal(self.run_sim(xharness.binary("KX_Sim"), project), "Audio Initialization Error",
                                  message)

    def test_level_with_sounds_plays_and_closes(self):
        project = xharness.make_runnable_folder(make_project(self.base / "Demo", []))
        for name in ("hit.wav", "step.flac", "wind.mp3", "rain.ogg"):
            sine(project / "Sounds" / name)
        # Channel counts that OpenAL has no buffer format for, and ones it has.
        for channels in (3, 5, 6):
            sine(project / "Sounds" / ("surround%d.wav" % channels), channels=channels)
        sine(self.base / "outside.wav")
        make_project(project, ["Sounds/hit.wav", "Sounds/step.flac", "Sounds/wind.mp3", "Sounds/rain.ogg",
                               "Sounds/surround3.wav", "Sounds/surround5.wav", "Sounds/surround6.wav",
                               str(self.base / "outside.wav"), "../outside.wav"])
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        sim = self.display.start([xharness.binary("KX_Sim")], cwd=project, env=boxes.env)
        wid = self.display.find_window("Kelvara Engine™", timeout=60, program=sim)
        self.display.close_window(wid)
        self.assertEqual(sim.wait(timeout=60), 0, sim.stderr)
        self.assertEqual(boxes.calls(), [])

    def test_audio_device_opens_only_for_a_level_with_sounds(self):
        project = xharness.make_runnable_folder(make_project(self.base / "Demo", []))
        xharness.write_tone(project / "Sounds" / "hit.wav")
        for sounds, opened in (([], 0), (["Sounds/hit.wav"], 1)):
            with self.subTest(sounds=sounds):
                make_project(project, sounds)
                log = self.base / ("alsoft-%d.log" % len(sounds))
                boxes = FakeBoxes()
                self.addCleanup(boxes.cleanup)
                env = dict(boxes.env, ALSOFT_LOGLEVEL="3", ALSOFT_LOGFILE=str(log))
                sim = self.display.start([xharness.binary("KX_Sim")], cwd=project, env=env)
                wid = self.display.find_window("Kelvara Engine™", timeout=60, program=sim)
                # The first frame (the clear colour) follows every start-up step. Nor are the sound
                # libraries loaded without sounds.
                first = self.display.wait_for(lambda im: xharness.close_to(im.pixel(640, 360), (124, 124, 124)),
                                              wid=wid, timeout=60)
                self.assertTrue(xharness.close_to(first.pixel(640, 360), (124, 124, 124)), "no first frame")
                maps = Path("/proc/%d/maps" % sim.proc.pid).read_text()
                for library in ("libopenal.so", "libsndfile.so"):
                    self.assertEqual(library in maps, bool(opened), library)
                self.display.close_window(wid)
                self.assertEqual(sim.wait(timeout=60), 0, sim.stderr)
                # The library starts its log with its first call: no call, no log. The level with
                # a sound shows that the log does record an opened device.
                text = log.read_text() if log.exists() else ""
                self.assertEqual(text.count("alcOpenDevice: Created device"), opened, text[-3000:])
                self.assertEqual(text.count("alcCreateContext: Created context"), opened, text[-3000:])

    def test_sound_library_that_cannot_be_loaded_ends_start_up(self):
        """The sound libraries are loaded when a level first has sounds; one that is missing is
        named on standard error and the start-up ends as with any sound that cannot be played."""
        project = xharness.make_runnable_folder(make_project(self.base / "Demo", ["Sounds/hit.wav"]))
        xharness.write_tone(project / "Sounds" / "hit.wav")
        cases = [
            ("OpenAL", "libopenal.so", "No backend"),
            ("libsndfile", "libsndfile.so", "Failed to load sound '%s/Sounds/hit.wav': No backend" % project),
        ]
        for name, library, message in cases:
            with self.subTest(name):
                # A library preloaded ahead of the sanitizer's runtime is allowed in the ASan build.
                env = {"LD_PRELOAD": str(xharness.TOOLS / "refuse_dlopen.so"), "KX_REFUSE_DLOPEN": library,
                       "ASAN_OPTIONS": self.display.env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
                result = self.run_sim(xharness.binary("KX_Sim"), project, env)
                self.expect_fatal(result, "Audio Initialization Error", message)
                self.assertIn("Cannot load %s" % library, result[1])

    def test_resource_lookup_of_a_copied_player(self):
        project = make_project(self.base / "Demo", [])
        # Alone, away from any installation: nothing is found.
        lonely = self.base / "lonely" / "KX_Sim"
        lonely.parent.mkdir()
        shutil.copy2(xharness.binary("KX_Sim"), lonely)
        self.expect_fatal(self.run_sim(lonely, project), "Resource Error", RESOURCE_MESSAGE)

        # In a subfolder of a copied installation: the root is found one step up, and the fonts the
        # project folder lacks are taken from there, so the game plays.
        install = self.base / "install"
        for name in ("Shaders", "backends"):
            shutil.copytree(Path(xharness.binary(name)), install / name)
        placed = install / "bin" / "KX_Sim"
        placed.parent.mkdir()
        shutil.copy2(xharness.binary("KX_Sim"), placed)
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        sim = self.display.start([str(placed)], cwd=project, env=boxes.env)
        wid = self.display.find_window("Kelvara Engine™", timeout=60, program=sim)
        self.display.close_window(wid)
        self.assertEqual(sim.wait(timeout=60), 0, sim.stderr)
        self.assertEqual(boxes.calls(), [])


if __name__ == "__main__":
    unittest.main()
