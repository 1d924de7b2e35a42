"""The README's "Writing a module" section, followed as written: its module source, CMake file and
command build a module against an installation from cmake --install, and KX_Sim plays it on the
demo project, where the object the module moves rises on screen."""
import json
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

import xharness
from xharness import Display, FakeBoxes

SOURCE = Path(os.environ.get("KX_SOURCE", ".")).resolve()
BUILD = xharness.BIN.parent
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "install"


def section(text, title):
    start = text.index("\n## " + title + "\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def blocks(text, language):
    return re.findall(r"^```" + language + r"\n(.*?)^```$", text, re.S | re.M)


def green_rows(image):
    """Mean row of the moss-green pixels (the demo's crate), and their count."""
    rows = [y for y in range(0, image.height, 2) for x in range(0, image.width, 2)
            if (lambda p: p[1] > p[0] + 30 and p[1] > p[2] + 30)(image.pixel(x, y))]
    return (sum(rows) / len(rows) if rows else None), len(rows)


class ReadmeModule(unittest.TestCase):
    def test_the_readme_module_builds_against_the_installation_and_moves_the_crate(self):
        text = section((SOURCE / "README.md").read_text(), "Writing a module")
        [module], [cmake_file], [command] = blocks(text, "cpp"), blocks(text, "cmake"), blocks(text, "sh")
        source_name = re.search(r"`Code/(\w+\.cpp)`", text).group(1)
        abi = json.loads("{%s}" % re.search(r'`("ABI": "[^"]+")`', text).group(1))["ABI"]
        boxes = FakeBoxes()
        self.addCleanup(boxes.cleanup)
        with tempfile.TemporaryDirectory() as tmp:
            prefix = Path(tmp) / "prefix"
            subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                           capture_output=True, timeout=300)
            project = Path(tmp) / "game"
            # The demo maker as installed, the way the README names it.
            self.assertIn("`kx_make_demo <folder>`", text)
            subprocess.run([str(prefix / "bin" / "kx_make_demo"), str(project)], check=True)
            code = project / "Code"
            (code / source_name).write_text(module)
            (code / "CMakeLists.txt").write_text(cmake_file)
            env = dict(os.environ, CMAKE_PREFIX_PATH=str(prefix))
            r = subprocess.run(["sh", "-ec", command], cwd=code, env=env, capture_output=True, text=True,
                               timeout=300)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertTrue((code / abi).is_file(), abi)

            level = project / "Levels" / "Main.json"
            data = json.loads(level.read_text())
            data["ABI"] = abi
            level.write_text(json.dumps(data, indent=4, sort_keys=True))
            with Display() as d:
                sim = d.start([str(prefix / "bin" / "KX_Sim")], cwd=project, env=boxes.env)
                wid = d.find_window("Kelvara Engine™", program=sim, timeout=60)
                first = d.wait_for(lambda im: green_rows(im)[1] > 100, wid=wid, timeout=60)
                y0, n0 = green_rows(first)
                self.assertGreater(n0, 100, "the crate is not shown")
                # The module moves the crate up frame by frame.
                second = d.wait_for(lambda im: green_rows(im)[1] > 100 and green_rows(im)[0] < y0 - 10, wid=wid,
                                    timeout=60)
                second.save_png(OUT / "readme-module.png")
                d.close_window(wid)
                self.assertEqual(sim.wait(timeout=30), 0, sim.stderr)
            self.assertNotIn("Failed to load user module", sim.stderr)
            (y0, n0), (y1, n1) = green_rows(first), green_rows(second)
            self.assertGreater(n0, 100)
            self.assertGreater(n1, 100)
            self.assertLess(y1, y0 - 10, "the crate did not rise")
        self.assertEqual(boxes.calls(), [])


if __name__ == "__main__":
    unittest.main()
