#!/usr/bin/env python3
"""Makes the program's Windows icon from its one drawing, an XPM file: a single 32 x 32 image,
4 bits per pixel (16 colours), with the AND mask that makes the XPM's "None" pixels
transparent. Only what the drawing uses is understood: one character per pixel and colours
written as #RRGGBB or None.

usage: xpm_to_ico.py input.xpm output.ico
"""
import re
import struct
import sys


def fail(message):
    sys.exit(f"xpm_to_ico: {message}")


def read_xpm(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)  # comments may hold quotes
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    if not strings:
        fail(f"{path}: no XPM strings")
    width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolors]:
        key, rest = line[:cpp], line[cpp:].split()
        if "c" not in rest:
            fail(f"{path}: colour {key!r} has no 'c' value")
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            colours[key] = None
        elif re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
            colours[key] = (int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16))
        else:
            fail(f"{path}: colour {value!r} is not #RRGGBB or None")
    rows = strings[1 + ncolors:1 + ncolors + height]
    if len(rows) != height or any(len(r) != width * cpp for r in rows):
        fail(f"{path}: the pixel rows do not match {width} x {height}")
    pixels = [[colours[r[x * cpp:(x + 1) * cpp]] for x in range(width)] for r in rows]
    return width, height, pixels


def make_ico(width, height, pixels):
    if (width, height) != (32, 32):
        fail(f"the icon must be 32 x 32, not {width} x {height}")
    # Black comes first: a transparent pixel is black in the colour image and set in the mask,
    # so the screen shows through unchanged.
    palette = [(0, 0, 0)]
    for row in pixels:
        for rgb in row:
            if rgb is not None and rgb not in palette:
                palette.append(rgb)
    if len(palette) > 16:
        fail(f"{len(palette)} colours do not fit a 16-colour icon")
    palette += [(0, 0, 0)] * (16 - len(palette))

    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # DIBs are stored bottom-up
        indices = [0 if rgb is None else palette.index(rgb) for rgb in row]
        xor_rows.append(bytes((indices[x] << 4) | indices[x + 1] for x in range(0, width, 2)))
        mask = 0
        for rgb in row:
            mask = (mask << 1) | (1 if rgb is None else 0)
        and_rows.append(mask.to_bytes(width // 8, "big"))  # 4 bytes: already DWORD-aligned
    xor_bits, and_bits = b"".join(xor_rows), b"".join(and_rows)

    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0,
                         len(xor_bits) + len(and_bits), 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = header + colours + xor_bits + and_bits
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        fail("usage: xpm_to_ico.py input.xpm output.ico")
    ico = make_ico(*read_xpm(sys.argv[1]))
    with open(sys.argv[2], "wb") as f:
        f.write(ico)


if __name__ == "__main__":
    main()
