"""The test command's own helpers: tests/unittest_main.py's exit codes for CTest, and the keys of
clang-tidy's result cache (scripts/tidy_cache.py)."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import tidy_cache  # noqa: E402


class UnittestMain(unittest.TestCase):
    def test_exit_codes(self):
        passing = "def test_a(self): pass"
        skipping = "@unittest.skip('no widget here')\n    def test_b(self): pass"
        failing = "def test_c(self): self.fail('wrong')"
        # (the cases of one module, CI, exit code, what standard error names)
        cases = [
            ([passing], "", 0, ""),
            ([passing], "true", 0, ""),
            ([passing, skipping], "", 77, "test_b: no widget here"),
            ([skipping], "false", 77, "1 of 1 skipped"),
            ([passing, skipping], "true", 1, "test_b: no widget here"),
            ([passing, skipping, failing], "", 1, "wrong"),
            ([], "", 1, "no test ran"),
        ]
        for methods, ci, code, said in cases:
            with self.subTest(methods=methods, ci=ci):
                folder = tempfile.mkdtemp(prefix="bw-unittest-main-")
                self.addCleanup(shutil.rmtree, folder)
                body = "\n".join("    " + m for m in methods) or "    pass"
                with open(os.path.join(folder, "test_sample.py"), "w") as f:
                    f.write(f"import unittest\n\n\nclass Sample(unittest.TestCase):\n{body}\n")
                ran = subprocess.run(
                    [sys.executable, os.path.join(ROOT, "tests", "unittest_main.py"), "-v",
                     "test_sample"], cwd=folder, capture_output=True, text=True, timeout=60,
                    env={**os.environ, "CI": ci})
                self.assertEqual(ran.returncode, code, ran.stderr)
                self.assertIn(said, ran.stderr)


class TidyKeys(unittest.TestCase):
    """A unit's key changes with whatever clang-tidy's verdict depends on, and only with that."""

    def clone(self, at):
        """A clone at `at` with one source file, one header and its compile command."""
        os.makedirs(os.path.join(at, "src"))
        for name, text in (("a.cpp", '#include "a.h"\nint f() { return g(); }\n'),
                           ("a.h", "inline int g() { return 1; }\n")):
            with open(os.path.join(at, "src", name), "w") as f:
                f.write(text)
        entry = {"directory": os.path.join(at, "build"), "file": os.path.join(at, "src", "a.cpp"),
                 "command": f"/usr/bin/c++ -I{at}/src -O2 -c {at}/src/a.cpp -o a.o"}
        return entry, ["../src/a.h", "/usr/include/stdio.h"]

    def key(self, at, entry, headers, common="checks"):
        cwd = os.getcwd()
        os.chdir(at)
        try:
            tidy_cache._sums.clear()
            return tidy_cache.unit_key(common, entry, headers)
        finally:
            os.chdir(cwd)

    def test_key(self):
        top = tempfile.mkdtemp(prefix="bw-tidy-keys-")
        self.addCleanup(shutil.rmtree, top)
        first, second = os.path.join(top, "one"), os.path.join(top, "two")
        entry, headers = self.clone(first)
        other_entry, other_headers = self.clone(second)
        base = self.key(first, entry, headers)
        # Another clone of the same sources at another path shares the key.
        self.assertEqual(self.key(second, other_entry, other_headers), base)
        self.assertEqual(self.key(first, entry, headers), base)

        changed = dict(entry, command=entry["command"].replace("-O2", "-O0"))
        self.assertNotEqual(self.key(first, changed, headers), base, "the flags")
        self.assertNotEqual(self.key(first, entry, headers, common="other checks"), base,
                            "the checks, the header filter or clang-tidy's version")
        self.assertNotEqual(self.key(first, entry, headers[:1]), base, "the headers read")
        for name in ("a.h", "a.cpp"):
            with self.subTest(edited=name):
                path = os.path.join(first, "src", name)
                with open(path) as f:
                    text = f.read()
                with open(path, "w") as f:
                    f.write(text + "// edited\n")
                self.assertNotEqual(self.key(first, entry, headers), base)
                with open(path, "w") as f:
                    f.write(text)
        self.assertEqual(self.key(first, entry, headers), base)


if __name__ == "__main__":
    unittest.main()
