"""The engine on a real output back end and on machines where no output device opens."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

PROBE = Path(os.environ["KX_TOOLS"]) / "sound_probe"


class OutputDevice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.wav = Path(cls.tmp.name) / "tone.wav"
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=8000:duration=20", str(cls.wav)], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_drivers(self):
        cases = [
            ("null back end", "null", "silent=0 load=No error playing=1"),
            ("no usable back end", "no-such-driver", "silent=1 load=No error playing=1"),
        ]
        for name, drivers, expected in cases:
            with self.subTest(name):
                env = dict(os.environ, ALSOFT_DRIVERS=drivers)
                r = subprocess.run([str(PROBE), str(self.wav)], env=env, capture_output=True, text=True,
                                   timeout=60)
                self.assertEqual((r.returncode, r.stdout.strip()), (0, expected), r.stderr)


if __name__ == "__main__":
    unittest.main()
