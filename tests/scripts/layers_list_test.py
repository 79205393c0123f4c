#!/usr/bin/env python3
"""cmake/layers.txt is the one list of layers: a folder added to it is a layer to
scripts/check-layers (its place in the order decides what may include it) and part of the
program to scripts/tidy (its sources and headers are checked), with nothing else changed.
Usage: tests/scripts/layers_list_test.py [unittest options]
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
LAYERS = "# lowest first\nbase\n\ngauges\n"


class LayersList(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = pathlib.Path(scratch.name)
        (self.root / "scripts").mkdir()
        for script in ("check-layers", "tidy"):
            shutil.copy2(ROOT / "scripts" / script, self.root / "scripts" / script)
        shutil.copy2(ROOT / ".clang-tidy", self.root / ".clang-tidy")
        self.write("cmake/layers.txt", LAYERS)
        self.write("base/failure.h", "#pragma once\n")

    def write(self, path, text):
        file = self.root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text, encoding="utf-8")

    def check_layers(self):
        return subprocess.run([sys.executable, str(self.root / "scripts" / "check-layers"),
                               str(self.root)], capture_output=True, text=True, check=False)

    def test_a_listed_folder_is_a_layer_in_its_place(self):
        self.write("gauges/gauge.h", '#pragma once\n#include "base/failure.h"\n')
        self.assertEqual(self.check_layers().returncode, 0)
        self.write("base/clock.cpp", '#include "gauges/gauge.h"\n')
        result = self.check_layers()
        self.assertEqual(result.returncode, 1)
        self.assertIn('base/clock.cpp:1: #include "gauges/gauge.h": base may not include '
                      "gauges, a layer above it", result.stderr)
        # the include of a folder the list leaves out is no file of the program's layers
        self.write("cmake/layers.txt", "base\n")
        result = self.check_layers()
        self.assertIn('base/clock.cpp:1: #include "gauges/gauge.h": not a file of the '
                      "program's layers", result.stderr)

    def test_a_listed_folder_is_checked_by_tidy(self):
        self.write("gauges/gauge.h", "#pragma once\n\ninline int* Nothing() { return 0; }\n")
        source = self.root / "gauges" / "gauge.cpp"
        source.write_text('#include "gauges/gauge.h"\n\nint Zero() { return *Nothing(); }\n',
                          encoding="utf-8")
        command = ["c++", "-std=c++20", f"-I{self.root}", "-c", str(source), "-o", "gauge.o"]
        (self.root / "build").mkdir()
        (self.root / "build" / "compile_commands.json").write_text(json.dumps(
            [{"directory": str(self.root / "build"), "command": " ".join(command),
              "file": str(source)}]))
        result = subprocess.run([self.root / "scripts" / "tidy", self.root / "build"],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        # the header's warning counts as well as the source's folder
        self.assertIn("gauges/gauge.h:3:32: warning: use nullptr [modernize-use-nullptr]",
                      result.stderr)
        self.assertIn("tidy: build: 1 diagnostic(s), 0 failed run(s) in 1 sources",
                      result.stderr)
        # left out of the list, the folder is no part of the program
        self.write("cmake/layers.txt", "base\n")
        result = subprocess.run([self.root / "scripts" / "tidy", self.root / "build"],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("tidy: no program sources in", result.stderr)


if __name__ == "__main__":
    unittest.main()
