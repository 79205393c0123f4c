#!/usr/bin/env python3
"""scripts/test-summary on what a real ctest run writes: a scratch project whose tests skip the
ways the tiers' tests do (a script's exit status 77, a GTEST_SKIP in a test ctest discovered, a
case skipped inside a program ctest runs as one test) and one test that fails its first run.
Each skip must be named with its own reason; under CI one that the list does not expect, or a
test that passed only on a retry of a tier that runs each test once, fails; a retried tier
names the flaky test without failing.
Usage: tests/scripts/test_summary_test.py [unittest options]
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SUMMARY = ROOT / "scripts" / "test-summary"

# What GoogleTest prints for a skipped case: the place, "Skipped", the message, the verdict.
GTEST_SKIP_OUTPUT = r"""[ RUN      ] Suite.Skips
/src/a_test.cpp:12: Skipped
root writes into read-only folders

[  SKIPPED ] Suite.Skips (0 ms)"""
PROGRAM_OUTPUT = r"""[ RUN      ] Wine.Runs
[       OK ] Wine.Runs (0 ms)
[ RUN      ] Wine.Inner
/src/b_test.cpp:40: Skipped
no symbolic link could be made (error 1314)

[  SKIPPED ] Wine.Inner (1 ms)
[  PASSED  ] 1 test.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Wine.Inner"""

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(scratch NONE)
enable_testing()
add_test(NAME e2e_thing COMMAND sh -c "echo 'e2e[thing]: starting'; echo 'e2e[thing]: xdotool is not installed: skipped'; exit 77")
set_tests_properties(e2e_thing PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Suite.Skips COMMAND cat ${CMAKE_CURRENT_SOURCE_DIR}/skip.txt)
set_tests_properties(Suite.Skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME wine_tests COMMAND cat ${CMAKE_CURRENT_SOURCE_DIR}/program.txt)
add_test(NAME passes COMMAND sh -c "echo fine")
"""
FLAKY = """add_test(NAME once_failing COMMAND sh -c "if [ -f ${CMAKE_BINARY_DIR}/ran ]; then exit 0; fi; touch ${CMAKE_BINARY_DIR}/ran; exit 1")
"""


class TestSummaryTest(unittest.TestCase):
    def setUp(self):
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="ombrisk-summary-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def run_ctest(self, flaky=False, repeat=False):
        source = self.scratch / "src"
        build = self.scratch / "build"
        source.mkdir()
        (source / "skip.txt").write_text(GTEST_SKIP_OUTPUT + "\n")
        (source / "program.txt").write_text(PROGRAM_OUTPUT + "\n")
        (source / "CMakeLists.txt").write_text(PROJECT + (FLAKY if flaky else ""))
        subprocess.run(["cmake", "-S", source, "-B", build], check=True, capture_output=True)
        command = ["ctest", "--output-junit", "ctest-junit.xml", "--test-output-size-passed",
                   "100000"]
        if repeat:
            command += ["--repeat", "until-pass:2"]
        subprocess.run(command, cwd=build, check=True, capture_output=True)
        return build

    def summary(self, build, expected, *options, ci=True):
        listing = self.scratch / "expected"
        listing.write_text("# TIER TEST WHY\n" + "".join(line + "\n" for line in expected))
        env = dict(os.environ)
        env.pop("CI", None)
        if ci:
            env["CI"] = "1"
        done = subprocess.run([sys.executable, SUMMARY, "asan", build, *options, "--expected",
                               listing], capture_output=True, text=True, env=env)
        return done.returncode, done.stdout.splitlines()

    def test_every_skip_is_named_with_its_own_reason(self):
        build = self.run_ctest()
        status, lines = self.summary(build, [])
        self.assertEqual(status, 1, lines)
        self.assertEqual(sorted(lines), [
            "asan: skipped Suite.Skips: root writes into read-only folders (NOT in expected)",
            "asan: skipped Wine.Inner: no symbolic link could be made (error 1314)"
            " (NOT in expected)",
            "asan: skipped e2e_thing: e2e[thing]: xdotool is not installed: skipped"
            " (NOT in expected)",
        ])

    def test_only_skips_the_list_expects_for_the_tier_pass_under_ci(self):
        build = self.run_ctest()
        everything = ["asan Suite.Skips because", "a*n Wine.* because", "* e2e_th?ng because"]
        cases = [
            (everything, True, 0),
            (everything[:2], True, 1),  # e2e_thing unexpected
            (["linux Suite.Skips because", *everything[1:]], True, 1),  # another tier's entry
            (["asan Suite.Skip because", *everything[1:]], True, 1),  # a pattern, not a prefix
            ([], False, 0),  # outside CI the skips are named, the run not failed
        ]
        for expected, ci, status in cases:
            with self.subTest(expected=expected, ci=ci):
                got, lines = self.summary(build, expected, ci=ci)
                self.assertEqual(got, status, lines)
                self.assertEqual(len(lines), 3, lines)
        _, lines = self.summary(build, everything)
        self.assertIn("asan: skipped Suite.Skips: root writes into read-only folders"
                      " (expected: because)", lines)

    def test_a_test_that_passed_on_a_retry_is_flaky(self):
        build = self.run_ctest(flaky=True, repeat=True)
        expected = ["* * known"]
        flaky = "asan: FLAKY once_failing: failed 1 of 2 runs, passed on a retry"
        status, lines = self.summary(build, expected)
        self.assertEqual(status, 1, lines)
        self.assertIn(flaky + " (this tier runs each test once)", lines)
        status, lines = self.summary(build, expected, "--retried")
        self.assertEqual(status, 0, lines)
        self.assertIn(flaky, lines)
        status, lines = self.summary(build, expected, ci=False)
        self.assertEqual(status, 0, lines)
        self.assertIn(flaky + " (this tier runs each test once)", lines)

    def test_tests_that_pass_at_once_are_not_named(self):
        build = self.run_ctest()
        _, lines = self.summary(build, ["* * known"])
        self.assertFalse([line for line in lines if "passes" in line or "FLAKY" in line], lines)

    def test_a_run_without_its_record_fails(self):
        status, lines = self.summary(self.scratch, [], ci=False)
        self.assertEqual(status, 1)
        self.assertIn("ctest-junit.xml is missing", lines[0])


if __name__ == "__main__":
    unittest.main()
