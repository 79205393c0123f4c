#!/usr/bin/env python3
"""scripts/tidy on a scratch copy of the repository's tidy set-up: one small source and a compile
database naming it, for each case. A clean source passes; a warning, an error and a file that
cannot be compiled each fail the run and are shown. A Win32 source in a mingw-w64 compile
database is read for the compiler's target, <windows.h> and the C++ headers included.
Usage: tests/scripts/tidy_test.py [unittest options]
"""
import json
import pathlib
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
MINGW = "x86_64-w64-mingw32-g++-posix"

CLEAN = "#include <string>\n\nstd::string Greeting() { return \"hello\"; }\n"
# (case, source, what the report shows)
FAULTS = [
    ("a warning", "int* Nothing() { return 0; }\n",
     "base/fault.cpp:1:25: warning: use nullptr [modernize-use-nullptr]"),
    ("an error", "int Broken() { return undeclared; }\n",
     "base/fault.cpp:1:23: error: use of undeclared identifier 'undeclared' "
     "[clang-diagnostic-error]"),
    ("a file that cannot be compiled", '#include "base/missing.h"\n',
     "base/fault.cpp:1:10: error: 'base/missing.h' file not found [clang-diagnostic-error]"),
]
WIN32_CLEAN = ("#include <string>\n\n#include <windows.h>\n\n"
               "std::size_t Room() { return std::wstring(MAX_PATH, L' ').size(); }\n")
# HWND is a pointer only to a compiler that read <windows.h> for a Windows target.
WIN32_FAULT = "#include <windows.h>\n\nHWND NoWindow() { return 0; }\n"


class Tidy(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = pathlib.Path(scratch.name)
        (self.root / "scripts").mkdir()
        shutil.copy2(ROOT / "scripts" / "tidy", self.root / "scripts" / "tidy")
        shutil.copy2(ROOT / ".clang-tidy", self.root / ".clang-tidy")
        (self.root / "cmake").mkdir()
        shutil.copy2(ROOT / "cmake" / "layers.txt", self.root / "cmake" / "layers.txt")
        (self.root / "base").mkdir()
        (self.root / "build").mkdir()

    def tidy(self, name, text, compiler="c++", defines=()):
        source = self.root / "base" / name
        source.write_text(text, encoding="utf-8")
        command = [compiler, *defines, "-std=c++20", f"-I{self.root}", "-c", str(source),
                   "-o", f"{name}.o"]
        entry = {"directory": str(self.root / "build"), "command": " ".join(command),
                 "file": str(source)}
        (self.root / "build" / "compile_commands.json").write_text(json.dumps([entry]))
        return subprocess.run([self.root / "scripts" / "tidy", self.root / "build"],
                              capture_output=True, text=True, check=False)

    def test_a_clean_source_passes(self):
        result = self.tidy("clean.cpp", CLEAN)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout, "tidy: build: 1 sources, no diagnostics\n")

    def test_every_kind_of_diagnostic_fails_the_run(self):
        for case, text, shown in FAULTS:
            with self.subTest(case):
                result = self.tidy("fault.cpp", text)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(shown, result.stderr)
                self.assertIn("tidy: build: 1 diagnostic(s)", result.stderr)

    @unittest.skipUnless(shutil.which(MINGW), f"no {MINGW}")
    def test_a_win32_source_is_read_as_mingw_compiles_it(self):
        defines = ("-DUNICODE", "-D_UNICODE", "-DWIN32_LEAN_AND_MEAN", "-DNOMINMAX")
        clean = self.tidy("folder_win32.cpp", WIN32_CLEAN, shutil.which(MINGW), defines)
        self.assertEqual((clean.returncode, clean.stderr), (0, ""))
        self.assertEqual(clean.stdout, "tidy: build: 1 sources, no diagnostics\n")
        (self.root / "base" / "folder_win32.cpp").unlink()
        fault = self.tidy("window_win32.cpp", WIN32_FAULT, shutil.which(MINGW), defines)
        self.assertEqual(fault.returncode, 1, fault.stderr)
        self.assertIn("base/window_win32.cpp:3:26: warning: use nullptr [modernize-use-nullptr]",
                      fault.stderr)


if __name__ == "__main__":
    unittest.main()
