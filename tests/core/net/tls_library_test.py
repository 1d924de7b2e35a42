"""The TLS client loads OpenSSL at its first connection: a program that never connects never
loads it, and a library that cannot be loaded is named and fails the connection's set-up."""
import os
import subprocess
import unittest
from pathlib import Path

TOOLS = Path(os.environ["KX_TOOLS"])


class TlsLibrary(unittest.TestCase):
    def probe(self, env=None):
        r = subprocess.run([str(TOOLS / "tls_probe")], env=dict(os.environ, **(env or {})), capture_output=True,
                           text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.strip(), r.stderr

    def test_library_is_loaded_by_the_first_connection(self):
        out, err = self.probe()
        # Nothing listens on port 1: the set-up got as far as connecting.
        self.assertEqual(out, "loaded before: no, status 8", err)
        self.assertEqual(err, "")

    def test_library_that_cannot_be_loaded_fails_the_context(self):
        env = {"LD_PRELOAD": str(TOOLS / "refuse_dlopen.so"), "KX_REFUSE_DLOPEN": "libssl.so",
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
        out, err = self.probe(env)
        self.assertEqual(out, "loaded before: no, status 2", err)
        self.assertTrue(err.startswith("Cannot load libssl.so.3: "), err)
        self.assertEqual(len(err.splitlines()), 1, err)


if __name__ == "__main__":
    unittest.main()
