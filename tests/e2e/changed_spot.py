#!/usr/bin/env python3
"""Prints the centre "x y" of the program's icon in a screenshot of a panel: the pixels that
differ from a screenshot taken before the icon came and are of the icon's green (a card in
green on any panel), so that the other items moving aside and a clock ticking are left out.
Exits 1 when no such pixel exists. Reads PNG through ImageMagick's text dump.

usage: changed_spot.py BEFORE.png AFTER.png
"""
import re
import subprocess
import sys

PIXEL = re.compile(r"^(\d+),(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)")


def pixels(path):
    dump = subprocess.run(["convert", path, "-depth", "8", "txt:-"], check=True,
                          capture_output=True, text=True)
    result = {}
    for line in dump.stdout.splitlines():
        match = PIXEL.match(line)
        if match:
            x, y, r, g, b = (int(v) for v in match.groups())
            result[(x, y)] = (r, g, b)
    return result


def green(rgb):
    r, g, b = rgb
    return g >= 120 and g >= 2 * r and g >= 2 * b


before, after = pixels(sys.argv[1]), pixels(sys.argv[2])
spot = [p for p, rgb in after.items() if before.get(p) != rgb and green(rgb)]
if not spot:
    sys.exit(1)
xs = [x for x, _ in spot]
ys = [y for _, y in spot]
print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
