#!/usr/bin/env python3
"""scripts/check-layers on small source trees made for each case in a scratch folder.

A tree that keeps every rule passes; each tree with one include that breaks a rule fails with
that rule's message, naming the file, the line and the include, and with nothing else.
Usage: tests/scripts/check_layers_test.py [unittest options]
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK_LAYERS = ROOT / "scripts" / "check-layers"

# A tree where every include runs the right way: each layer includes the one below it, the
# adapters include their platform's headers and the core, the front ends the core, their own
# platform's adapters and their own folder.
GOOD_TREE = {
    "base/failure.h": "#pragma once\n#include <stdexcept>\n#include <string>\n",
    "text/utf.h": '#pragma once\n#include <string_view>\n#include "base/failure.h"\n',
    "text/locale_qt.cpp": '#include <QLocale>\n#include "text/utf.h"\n',
    "stats/table.h": '#pragma once\n#include "text/utf.h"\n',
    "stats/query_linux.cpp": ("#include <libmnl/libmnl.h>\n#include <linux/rtnetlink.h>\n"
                              '#include <sys/socket.h>\n#include "stats/table.h"\n'),
    "stats/query_win32.cpp": ("#include <winsock2.h>\n#include <windows.h>\n"
                              '#include <iphlpapi.h>\n#include "stats/table.h"\n'),
    "persist/store.h": '#pragma once\n#include "stats/table.h"\n',
    "persist/backend_qt.h": '#pragma once\n#include "persist/store.h"\n',
    "persist/backend_qt.cpp": ('#include "persist/backend_qt.h"\n#include <QSettings>\n'
                               "#include <fcntl.h>\n#include <unistd.h>\n"),
    "persist/xdg_linux.cpp": '#include <pwd.h>\n#include "persist/backend_qt.h"\n',
    "ledger/ledger.h": '#pragma once\n#include <vector>\n#include "persist/store.h"\n',
    "ledger/file_win32.cpp": ('#include <shlobj.h>\n#include <windows.h>\n'
                              '#include "ledger/ledger.h"\n'),
    "window/form.h": '#pragma once\n#include "ledger/ledger.h"\n#include "base/failure.h"\n',
    "window/clock_win32.h": '#pragma once\n#include "window/form.h"\n',
    "ui/qt/form_window.h": ('#pragma once\n#include <QWidget>\n#include <QtCore/QObject>\n'
                            '#include "window/form.h"\n'),
    "ui/qt/x11_window.cpp": ('#include <xcb/xcb.h>\n#include <QtGui/qguiapplication_platform.h>\n'
                             '#include "ui/qt/form_window.h"\n'),
    "ui/qt/main.cpp": ('#include <QApplication>\n#include "persist/backend_qt.h"\n'
                       '#include "ui/qt/form_window.h"\n'),
    "ui/win32/widgets.h": '#pragma once\n#include <windows.h>\n#include "window/form.h"\n',
    "ui/win32/main.cpp": ('#include <windows.h>\n#include <commctrl.h>\n'
                          '#include "ui/win32/widgets.h"\n#include "window/clock_win32.h"\n'
                          '#include "res/resource.h"\n'),
    # the program's own list of layers
    "cmake/layers.txt": (ROOT / "cmake" / "layers.txt").read_text(encoding="utf-8"),
}

# (case, files added to or replaced in the good tree, the faults check-layers reports)
FAULTY_TREES = [
    ("a layer includes the one above it",
     {"ledger/notice.cpp": '#include "ledger/ledger.h"\n#include "window/form.h"\n'},
     ['ledger/notice.cpp:2: #include "window/form.h": ledger may not include window, '
      "a layer above it"]),
    ("a platform header in the core",
     {"text/number.cpp": '#include <string>\n#include <windows.h>\n#include "text/utf.h"\n'},
     ["text/number.cpp:2: #include <windows.h>: the core includes the standard library only, "
      "not a Windows header"]),
    ("a Linux header in the core",
     {"window/form.cpp": '#include "window/form.h"\n#include <unistd.h>\n'},
     ["window/form.cpp:2: #include <unistd.h>: the core includes the standard library only, "
      "not a Linux header"]),
    ("a Windows header in a Qt front end file",
     {"ui/qt/x.cpp": "#include <QWidget>\n#include <windows.h>\n"},
     ["ui/qt/x.cpp:2: #include <windows.h>: a Qt file may not include a Windows header"]),
    ("a Windows header in a Qt adapter",
     {"persist/y_qt.cpp": '#include "persist/store.h"\n#include <shlobj.h>\n'},
     ["persist/y_qt.cpp:2: #include <shlobj.h>: a Qt file may not include a Windows header"]),
    ("a Windows header in a Linux adapter",
     {"stats/query_linux.cpp": "#include <sys/socket.h>\n#include <IPHlpApi.h>\n"},
     ["stats/query_linux.cpp:2: #include <IPHlpApi.h>: a Linux file may not include a "
      "Windows header"]),
    ("a Qt header in the Win32 front end",
     {"ui/win32/main.cpp": "#include <windows.h>\n#include <QWidget>\n"},
     ["ui/win32/main.cpp:2: #include <QWidget>: a Win32 file may not include a Qt header"]),
    ("a Qt module header in a Win32 adapter",
     {"ledger/file_win32.cpp": "#include <QtCore/QFile>\n"},
     ["ledger/file_win32.cpp:1: #include <QtCore/QFile>: a Win32 file may not include a Qt "
      "header"]),
    ("a Linux header in a Win32 adapter",
     {"base/wide_win32.cpp": "#include <windows.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"},
     ["base/wide_win32.cpp:2: #include <sys/stat.h>: a Win32 file may not include a Linux header",
      "base/wide_win32.cpp:3: #include <unistd.h>: a Win32 file may not include a Linux header"]),
    ("a header in no table",
     {"ui/qt/main.cpp": "#include <QApplication>\n#include <gtk/gtk.h>\n"},
     ["ui/qt/main.cpp:2: #include <gtk/gtk.h>: a header in no table of scripts/check-layers "
      "(standard, Qt, Linux, Windows)"]),
    ("a C header where the core takes the C++ one",
     {"text/digits.cpp": "#include <stdio.h>\n"},
     ["text/digits.cpp:1: #include <stdio.h>: a header in no table of scripts/check-layers "
      "(standard, Qt, Linux, Windows)"]),
    ("a front end includes another front end",
     {"ui/qt/bridge.cpp": '#include "ui/qt/form_window.h"\n#include "ui/win32/widgets.h"\n'},
     ['ui/qt/bridge.cpp:2: #include "ui/win32/widgets.h": only the win32 front end may include '
      "its own files",
      'ui/qt/bridge.cpp:2: #include "ui/win32/widgets.h": a qt file may not include a win32 one']),
    ("a core file includes a front end",
     {"window/view.cpp": '#include "window/form.h"\n#include "ui/qt/form_window.h"\n'},
     ['window/view.cpp:2: #include "ui/qt/form_window.h": window may not include a front end, '
      "a layer above it",
      'window/view.cpp:2: #include "ui/qt/form_window.h": only the qt front end may include its '
      "own files",
      'window/view.cpp:2: #include "ui/qt/form_window.h": the core may not include a platform '
      "header"]),
    ("a Win32 adapter includes a Qt adapter",
     {"window/clock_win32.cpp": '#include "window/clock_win32.h"\n#include "persist/backend_qt.h"\n'},
     ['window/clock_win32.cpp:2: #include "persist/backend_qt.h": a win32 file may not include '
      "a qt one"]),
    ("a quoted include outside the program's folders",
     {"stats/table.cpp": '#include "stats/table.h"\n#include "third_party/json.h"\n'},
     ['stats/table.cpp:2: #include "third_party/json.h": not a file of the program\'s layers']),
    ("a file in ui/ outside a platform's folder",
     {"ui/common.h": "#pragma once\n"},
     ["ui/common.h: in ui/ but in no platform's folder"]),
]


def make_tree(folder, files):
    for path, text in files.items():
        file = folder / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text, encoding="utf-8")


def run_check(root):
    return subprocess.run([sys.executable, str(CHECK_LAYERS), str(root)], capture_output=True,
                          text=True, check=False)


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_every_rule_passes(self):
        with tempfile.TemporaryDirectory() as scratch:
            make_tree(pathlib.Path(scratch), GOOD_TREE)
            result = run_check(scratch)
        self.assertEqual((result.returncode, result.stderr, result.stdout), (0, "", ""))

    def test_each_faulty_include_fails_with_its_own_message(self):
        for case, changes, faults in FAULTY_TREES:
            with self.subTest(case), tempfile.TemporaryDirectory() as scratch:
                make_tree(pathlib.Path(scratch), {**GOOD_TREE, **changes})
                result = run_check(scratch)
                self.assertEqual(result.returncode, 1)
                expected = faults + [f"check-layers: {len(faults)} include(s) run the wrong way"]
                self.assertEqual(result.stderr.splitlines(), expected)

    def test_the_program_s_own_tree_passes(self):
        result = run_check(ROOT)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
