#!/usr/bin/env python3
"""scripts/check-win32 on copies of the shipped 32-bit program: it passes the program as built,
and fails on a copy whose header lacks one of the protections, whose relocations are gone, or
which imports a DLL that is no KnownDLL (the IP Helper, as the program once did), and on a build
whose compile database shows one of the program's layers, or a single object, compiled without
the stack protector (as the core's layers once were).

usage: check_win32_test.py path/to/Ombrisk.exe path/to/res/ombrisk.ico
"""
import json
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXE, ICO = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
BUILD = EXE.parent
PROTECTOR = "-fstack-protector-strong"


def optional_header(data):
    return struct.unpack_from("<I", data, 0x3C)[0] + 24


def clear_characteristic(bit):
    def change(data):
        at = optional_header(data) + 70  # DllCharacteristics, in PE32 as in PE32+
        value = struct.unpack_from("<H", data, at)[0]
        struct.pack_into("<H", data, at, value & ~bit)
    return change


def drop_relocations(data):
    # Data directory 5, the base relocations, after the PE32 header's 96 bytes.
    struct.pack_into("<II", data, optional_header(data) + 96 + 5 * 8, 0, 0)


def import_ip_helper(data):
    # The name of an imported DLL, swapped for one of the same length.
    at = data.find(b"SHELL32.dll\0")
    assert at >= 0, "the program imports no SHELL32.dll"
    data[at:at + 12] = b"IPHLPAPI.DL\0"


def unprotected(where):
    """The compile database with the stack protector taken out of the commands of the sources
    whose path relative to the source tree starts with `where`."""
    def change(entries):
        hit = 0
        for entry in entries:
            source = pathlib.Path(entry["file"]).resolve()
            # Sources outside the tree (GoogleTest's, in a build with the tests) are no layer.
            if not source.is_relative_to(ROOT) or not source.relative_to(ROOT).as_posix().startswith(
                    where):
                continue
            hit += 1
            if "arguments" in entry:
                entry["arguments"] = [word for word in entry["arguments"] if word != PROTECTOR]
            else:
                entry["command"] = entry["command"].replace(" " + PROTECTOR, "")
        assert hit, f"no source under {where} in the compile database"
    return change


CASES = [
    ("as built", None, None),
    ("without DYNAMIC_BASE", clear_characteristic(0x0040), "lacks DYNAMIC_BASE"),
    ("without NX_COMPAT", clear_characteristic(0x0100), "lacks NX_COMPAT"),
    ("without TERMINAL_SERVER_AWARE", clear_characteristic(0x8000),
     "lacks TERMINAL_SERVER_AWARE"),
    ("without relocations", drop_relocations, "no base relocations"),
    ("importing the IP Helper", import_ip_helper, "which is no KnownDLL"),
]
# Each layer of the core, an adapter and the front end, and one file alone.
DATABASE_CASES = [
    (f"{where} without the stack protector", unprotected(where), "without the stack protector")
    for where in ("text/", "stats/", "persist/", "ledger/ledger_text.cpp", "window/",
                  "base/wide_win32.cpp", "ui/win32/")
]

failures = []
for name, change_program, change_database, message in (
        [(name, change, None, message) for name, change, message in CASES] +
        [(name, None, change, message) for name, change, message in DATABASE_CASES]):
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        (folder / "res").mkdir()
        shutil.copy(ICO, folder / "res" / "ombrisk.ico")
        data = bytearray(EXE.read_bytes())
        if change_program is not None:
            change_program(data)
        (folder / "Ombrisk.exe").write_bytes(data)
        # The build's graph (which objects make the program) and its compile database (how
        # each was compiled), the objects' paths relative to the build folder as before.
        (folder / "CMakeFiles").mkdir()
        shutil.copy(BUILD / "build.ninja", folder / "build.ninja")
        shutil.copy(BUILD / "CMakeFiles" / "rules.ninja", folder / "CMakeFiles" / "rules.ninja")
        entries = json.loads((BUILD / "compile_commands.json").read_text())
        for entry in entries:
            entry["directory"] = str(folder)
        if change_database is not None:
            change_database(entries)
        (folder / "compile_commands.json").write_text(json.dumps(entries))
        run = subprocess.run([str(ROOT / "scripts" / "check-win32"), str(folder)],
                             capture_output=True, text=True, check=False)
        if message is None:
            wrong = run.returncode != 0 and f"failed: {run.stderr.strip()}"
        else:
            wrong = (run.returncode == 0 or message not in run.stderr) and (
                f"expected a failure saying {message!r}, got status {run.returncode}: "
                f"{run.stderr.strip()}")
        if wrong:
            failures.append(f"{name}: {wrong}")
        print(f"check_win32_test: {name}: {'wrong' if wrong else 'ok'}")

for failure in failures:
    print(f"check_win32_test: FAIL: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
