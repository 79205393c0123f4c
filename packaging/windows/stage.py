#!/usr/bin/env python3
"""Stages the Windows artifacts' files and writes the portable zip.

The stage folder gets Ombrisk.exe and the texts as a Windows user reads them (README.txt,
LICENSE.txt, CHANGELOG.txt: UTF-8 with CRLF line ends); the installer (ombrisk.nsi) takes its
files from there. The zip holds the same files under one folder, Ombrisk-VERSION/, each entry
dated SOURCE_DATE_EPOCH (zip keeps local time to two seconds, written here as UTC) and with
fixed permissions, in a fixed order: two runs over the same inputs give the same bytes.

usage: stage.py --epoch SECONDS --stage FOLDER --zip OUT.zip --program Ombrisk.exe
                --readme README.md --licence LICENSE.txt --changelog CHANGELOG.md
"""
import argparse
import datetime
import pathlib
import zipfile


def windows_text(path):
    text = pathlib.Path(path).read_text(encoding="utf-8")
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    for name in ("epoch", "stage", "zip", "program", "readme", "licence", "changelog"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    files = {
        "Ombrisk.exe": pathlib.Path(args.program).read_bytes(),
        "README.txt": windows_text(args.readme),
        "LICENSE.txt": windows_text(args.licence),
        "CHANGELOG.txt": windows_text(args.changelog),
    }
    stage = pathlib.Path(args.stage)
    stage.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (stage / name).write_bytes(data)

    out = pathlib.Path(args.zip)
    folder = out.name.removesuffix("-win32.zip")
    # The zip format cannot hold a date before 1980.
    when = datetime.datetime.fromtimestamp(max(int(args.epoch), 315532800), datetime.timezone.utc)
    out.parent.mkdir(parents=True, exist_ok=True)
    partial = out.with_suffix(".zip.partial")
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=when.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode to differ between machines
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            z.writestr(info, files[name])
    partial.replace(out)


if __name__ == "__main__":
    main()
