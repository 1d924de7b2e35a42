"""The resource lookup run from a real executable copied into test layouts."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

PROBE = Path(os.environ["KX_TOOLS"]) / "resource_probe"


def make_root(folder):
    (folder / "Shaders").mkdir(parents=True)
    (folder / "Shaders" / "shader.hlsl").write_text("// shader\n")
    (folder / "backends").mkdir()


class ResourceLookup(unittest.TestCase):
    def setUp(self):
        # Under the system temp dir, so no source or build tree lies above the layouts.
        self.base = Path(tempfile.mkdtemp(prefix="kx-lookup-")).resolve()
        self.addCleanup(shutil.rmtree, self.base, True)

    def probe(self, exe_dir, cwd, hint=None):
        exe_dir.mkdir(parents=True, exist_ok=True)
        cwd.mkdir(parents=True, exist_ok=True)
        exe = exe_dir / "probe"
        shutil.copy2(PROBE, exe)
        args = [str(exe)] + ([hint] if hint is not None else [])
        r = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout.strip()

    def test_starting_points(self):
        b = self.base
        make_root(b / "install")
        make_root(b / "package")
        make_root(b / "hinted")
        cases = [
            # (name, executable folder, working directory, hint, expected root)
            ("copied installation, program in a subfolder", b / "install" / "bin", b / "elsewhere", "",
             b / "install"),
            ("packaged game run in its folder", b / "package", b / "package", str(b / "package"), b / "package"),
            ("hint before the program's folder", b / "install" / "bin", b / "elsewhere", str(b / "hinted"),
             b / "hinted"),
            ("relative hint", b / "lonely", b, "hinted/Levels", b / "hinted"),
            ("working directory last", b / "lonely", b / "package" / "Levels", "", b / "package"),
            ("no hint argument", b / "lonely", b / "package", None, b / "package"),
        ]
        for name, exe_dir, cwd, hint, expected in cases:
            with self.subTest(name):
                status, out = self.probe(exe_dir, cwd, hint)
                self.assertEqual((status, out), (0, str(expected)))

    def test_nothing_found(self):
        # A folder with a shader but a file named backends is no root.
        (self.base / "half" / "Shaders").mkdir(parents=True)
        (self.base / "half" / "Shaders" / "shader.hlsl").write_text("x")
        (self.base / "half" / "backends").write_text("not a folder")
        status, out = self.probe(self.base / "half" / "bin", self.base / "half", str(self.base / "half"))
        self.assertEqual((status, out), (1, ""))


if __name__ == "__main__":
    unittest.main()
