"""The include check of scripts/include_check on this tree and on small trees that show a circle."""
import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("KX_SOURCE", "../..")).resolve()
CHECK = SOURCE / "scripts" / "include_check"
OUT = Path(os.environ.get("KX_TEST_OUT", "/nonexistent")) / "layout.include_check_test"


def write(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class IncludeCheck(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)

    def tearDown(self):
        shutil.rmtree(OUT, ignore_errors=True)

    def run_check(self, tree):
        return subprocess.run([sys.executable, str(CHECK), str(tree)], capture_output=True, text=True, timeout=120)

    def test_this_tree_has_no_include_circle(self):
        r = self.run_check(SOURCE)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("no include circle", r.stdout)

    def test_circles_are_found(self):
        cases = [
            # (name, files, the units the circle must name; empty for none)
            ("a reader taking records from the importer's header, the importer calling the reader",
             {"core/import/mesh_import.h": "#pragma once\n",
              "core/import/mesh_import.cpp": '#include "core/import/mesh_import.h"\n#include "core/import/obj_reader.h"\n',
              "core/import/obj_reader.h": "#pragma once\n",
              "core/import/obj_reader.cpp": '#include "core/import/obj_reader.h"\n#include "core/import/mesh_import.h"\n'},
             ["core/import/mesh_import", "core/import/obj_reader"]),
            ("three units across rooms",
             {"core/a/x.h": '#include "core/b/y.h"\n', "core/b/y.h": "#pragma once\n",
              "core/b/y.cpp": '#include "core/c/z.h"\n', "core/c/z.h": "#pragma once\n",
              "core/c/z.cpp": '#include "core/a/x.h"\n'},
             ["core/a/x", "core/b/y", "core/c/z"]),
            ("shared records in a header of their own",
             {"core/import/mesh_data.h": "#pragma once\n",
              "core/import/mesh_import.cpp": '#include "core/import/mesh_data.h"\n#include "core/import/obj_reader.h"\n',
              "core/import/obj_reader.h": '#include "core/import/mesh_data.h"\n',
              "core/import/obj_reader.cpp": '#include "core/import/obj_reader.h"\n'},
             []),
            ("an include of a file outside the tree is not followed",
             {"core/a/x.h": '#include "nlohmann/json.hpp"\n', "core/a/x.cpp": '#include "core/a/x.h"\n'},
             []),
        ]
        for name, files, circle in cases:
            with self.subTest(name):
                tree = OUT / name.replace(" ", "_").replace(",", "").replace("'", "")
                write(tree, files)
                r = self.run_check(tree)
                if circle:
                    self.assertEqual(r.returncode, 1, r.stdout)
                    self.assertIn("include circle: " + " <-> ".join(circle), r.stderr)
                else:
                    self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main()
