"""cmake --install puts the manual pages, the README, the copyright file and the changelog under
<prefix>/share as a Debian package wants them, and man renders every page without a warning."""
import gzip
import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

import xharness

BUILD = xharness.BIN.parent
SOURCE = Path(os.environ.get("KX_SOURCE", "../..")).resolve()
OUT = Path(os.environ.get("KX_TEST_OUT", "/nonexistent")) / "install.man_pages_test"
PAGES = ("KX_Sim", "KX_Editor", "KXIDE", "kx_make_demo")


def gzip_header(path):
    """Flags and time stamp of a gzip file's header."""
    head = Path(path).read_bytes()[:8]
    return head[3], int.from_bytes(head[4:8], "little")


def man(*args):
    env = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8", MANPAGER="cat", PAGER="cat")
    return subprocess.run(["man", *args], capture_output=True, text=True, env=env, timeout=60)


def dep5_paragraphs(text):
    """The paragraphs of a machine-readable copyright file, each a dict of its fields."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, key = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                fields[key] += "\n" + line.strip()
            else:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        paragraphs.append(fields)
    return paragraphs


class ManPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)
        cls.prefix = OUT / "prefix"
        r = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(cls.prefix)], capture_output=True,
                           text=True, timeout=300)
        if r.returncode != 0:
            raise AssertionError("cmake --install failed: " + r.stdout + r.stderr)
        cls.failed = False

    @classmethod
    def tearDownClass(cls):
        if not cls.failed:
            shutil.rmtree(OUT, ignore_errors=True)

    def run(self, result=None):
        result = super().run(result)
        if result and not result.wasSuccessful():
            type(self).failed = True
        return result

    def test_every_program_has_a_page_that_man_renders_without_warnings(self):
        self.assertIsNotNone(shutil.which("man"), "man is missing: scripts/setup installs man-db")
        for page in PAGES:
            with self.subTest(page=page):
                path = self.prefix / "share" / "man" / "man1" / (page + ".1.gz")
                self.assertTrue(path.is_file(), path)
                flags, stamp = gzip_header(path)
                self.assertEqual((flags & 0x08, stamp), (0, 0), "compressed without -n")
                shown = man("-l", str(path))
                self.assertEqual(shown.returncode, 0, shown.stderr)
                for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "SEE ALSO"):
                    self.assertRegex(shown.stdout, r"(?m)^%s$" % heading)
                self.assertRegex(shown.stdout, r"(?m)^ +%s - \w" % re.escape(page))  # the whatis line
                self.assertIn("Kelvara Engine " + self.version(), shown.stdout)
                # What lintian runs on a page: any line on standard error is a warning.
                checked = man("--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", str(path))
                self.assertEqual(checked.returncode, 0, checked.stderr)
                self.assertEqual(checked.stderr, "")

    def test_the_editor_page_names_the_usage_line_and_the_keys(self):
        shown = man("-l", str(self.prefix / "share" / "man" / "man1" / "KX_Editor.1.gz")).stdout
        self.assertIn("usage: KX_Editor <project folder> Open|New", shown)
        for key in ("Esc", "Left Ctrl+Space", "W S A D", "Q E", "Middle button", "Wheel", "Left button", "1 2 3",
                    "Delete", "Left Ctrl+D", "Left Ctrl+S", "F1", "F2"):
            self.assertRegex(shown, r"(?m)^       %s\b" % re.escape(key))

    def test_readme_copyright_and_changelog_are_in_the_doc_folder(self):
        doc = self.prefix / "share" / "doc" / "kelvara"
        self.assertEqual(sorted(p.name for p in doc.iterdir()), ["README.md.gz", "changelog.gz", "copyright"])
        for name in ("README.md.gz", "changelog.gz"):
            self.assertEqual(gzip_header(doc / name)[1], 0, name)
        self.assertEqual(gzip.decompress((doc / "README.md.gz").read_bytes()), (SOURCE / "README.md").read_bytes())
        changelog = gzip.decompress((doc / "changelog.gz").read_bytes()).decode()
        self.assertTrue(changelog.startswith("kelvara (%s) " % self.version()), changelog[:80])

        paragraphs = dep5_paragraphs((doc / "copyright").read_text())
        self.assertEqual(paragraphs[0]["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        files = [p for p in paragraphs if "Files" in p]
        texts = {p["License"].split("\n")[0] for p in paragraphs if "Files" not in p and "License" in p}
        self.assertEqual(files[0]["Files"], "*")
        used = set()
        for p in files:
            self.assertTrue(p.get("Copyright"), p)
            used.update(re.split(r" and | or ", p["License"].split("\n")[0]))
            for name in p["Files"].split():
                if name != "*":
                    self.assertTrue((self.prefix / name.split("/", 1)[1]).exists(), name)  # usr/ is the prefix
        self.assertEqual(used, texts)  # every licence named has its text, and no text is unused

    def version(self):
        cache = (BUILD / "CMakeCache.txt").read_text()
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)


if __name__ == "__main__":
    unittest.main()
