#!/usr/bin/env python3
"""scripts/format on a scratch git repository holding the repository's .clang-format: --check
passes formatted files, fails on a drifted one and names it without changing it; without --check
the drifted file is formatted and the check then passes. Only tracked files are looked at.
Usage: tests/scripts/format_test.py [unittest options]
"""
import pathlib
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
FORMATTED = "int Sum(int a, int b) { return a + b; }\n"
DRIFTED = "int  Sum( int a,int b ){\nreturn a+b;}\n"


class FormatTest(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp(prefix="format-test-"))
        self.addCleanup(shutil.rmtree, self.tree)
        (self.tree / "scripts").mkdir()
        shutil.copy(ROOT / "scripts" / "format", self.tree / "scripts" / "format")
        shutil.copy(ROOT / ".clang-format", self.tree / ".clang-format")
        (self.tree / "base").mkdir()
        (self.tree / "base" / "clean.cpp").write_text(FORMATTED)
        self.git("init", "-q")

    def git(self, *args):
        subprocess.run(["git", *args], cwd=self.tree, check=True, capture_output=True)

    def format(self, *args):
        return subprocess.run([str(self.tree / "scripts" / "format"), *args], cwd=self.tree,
                              capture_output=True, text=True)

    def track(self, name, text):
        (self.tree / name).write_text(text)
        self.git("add", name)

    def test_formatted_tree_passes(self):
        self.git("add", "base/clean.cpp")
        run = self.format("--check")
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_drifted_file_fails_the_check_and_is_named_unchanged(self):
        self.git("add", "base/clean.cpp")
        self.track("base/drifted.cpp", DRIFTED)
        run = self.format("--check")
        self.assertEqual(run.returncode, 1)
        self.assertIn("base/drifted.cpp", run.stderr)
        self.assertNotIn("base/clean.cpp", run.stderr)
        self.assertEqual((self.tree / "base" / "drifted.cpp").read_text(), DRIFTED)

    def test_formatting_mends_what_the_check_found(self):
        self.track("base/drifted.cpp", DRIFTED)
        self.assertEqual(self.format().returncode, 0)
        self.assertEqual((self.tree / "base" / "drifted.cpp").read_text(), FORMATTED)
        run = self.format("--check")
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_untracked_files_are_left_alone(self):
        self.git("add", "base/clean.cpp")
        (self.tree / "base" / "scratch.cpp").write_text(DRIFTED)
        self.assertEqual(self.format("--check").returncode, 0)
        self.assertEqual(self.format().returncode, 0)
        self.assertEqual((self.tree / "base" / "scratch.cpp").read_text(), DRIFTED)


if __name__ == "__main__":
    unittest.main()
