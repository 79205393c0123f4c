#!/usr/bin/env python3
"""Writes the Debian changelog of a native package from CHANGELOG.md.

Each release heading ("## 1.1.0.6 (2027-01-04)") becomes one entry, its list items (the
theme headings named before them) its lines, wrapped within 80 columns; the entry is signed
by the maintainer at noon UTC of the release's date, so that the file depends on
CHANGELOG.md alone.

usage: changelog.py CHANGELOG.md PACKAGE MAINTAINER OUTPUT
"""
import datetime
import re
import sys
import textwrap

RELEASE = re.compile(r"^## ([0-9][0-9.]*) \((\d{4}-\d{2}-\d{2})\)$")


def releases(lines):
    """(version, date, [item text]) for each release, newest first as the file has them."""
    found = []
    item = None
    theme = ""
    for line in lines:
        heading = RELEASE.match(line)
        if heading:
            found.append((heading.group(1), heading.group(2), []))
            item = None
            continue
        if not found:
            continue
        if line.startswith("### "):
            theme = line[4:].strip()
            item = None
        elif line.startswith("- "):
            item = [f"{theme}: {line[2:].strip()}" if theme else line[2:].strip()]
            found[-1][2].append(item)
        elif item is not None and line.startswith("  ") and line.strip():
            item.append(line.strip())
        else:
            item = None
    return [(version, date, [" ".join(words) for words in items]) for version, date, items in found]


def entry(package, maintainer, version, date, items):
    day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(hour=12, tzinfo=datetime.timezone.utc)
    text = [f"{package} ({version}) unstable; urgency=medium", ""]
    for item in items:
        text += textwrap.wrap(item.replace("`", ""), width=78, initial_indent="  * ",
                              subsequent_indent="    ", break_on_hyphens=False)
    text += ["", f" -- {maintainer}  {day.strftime('%a, %d %b %Y %H:%M:%S +0000')}", ""]
    return "\n".join(text)


def main():
    source, package, maintainer, output = sys.argv[1:5]
    with open(source, encoding="utf-8") as f:
        found = releases(f.read().splitlines())
    if not found:
        sys.exit(f"changelog.py: {source} has no release heading")
    for version, date, items in found:
        if not items:
            sys.exit(f"changelog.py: release {version} of {date} lists nothing")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(entry(package, maintainer, *release) for release in found))


if __name__ == "__main__":
    main()
