#!/usr/bin/env python3
"""Makes the program's Windows icon. Its first image is the XPM drawing, 32 x 32 in 16 colours
(4 bits per pixel, with the AND mask that makes the XPM's "None" pixels transparent): the
picture as drawn for that size, and what a 16-colour display shows. The PNG renderings of the
SVG drawing follow, in the order given: those of 20 pixels and more are stored as the PNGs
themselves (Windows reads PNG images in icons since Vista, and the program needs Windows 7; a 48
pixel one is a quarter of its bitmap's size), the 16 pixel one, which the tray shows at 100 %,
as a 32-bit image (blue, green, red, alpha) with an AND mask for what is fully transparent, as
every version draws it.

Only what the drawings use is understood: in the XPM one character per pixel and colours written
as #RRGGBB or None; the PNGs as rsvg-convert writes them, 8-bit RGBA, not interlaced.

usage: make_ico.py output.ico input.xpm [input.png ...]
"""
import re
import struct
import sys
import zlib


def fail(message):
    sys.exit(f"make_ico: {message}")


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


def read_png(path):
    """The PNG file's bytes, its size and its pixels as rows of (red, green, blue, alpha)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path}: not a PNG file")
    pos, header, compressed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        fail(f"{path}: no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        fail(f"{path}: not 8-bit RGBA without interlacing")
    raw = zlib.decompress(compressed)
    stride = width * 4
    if len(raw) != height * (1 + stride):
        fail(f"{path}: the pixel data does not match {width} x {height}")
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (1 + stride)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):  # each byte from the one to its left (a), above (b), above-left (c)
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                fail(f"{path}: unknown row filter {kind}")
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = line
    return data, width, height, rows


def and_mask(rows, transparent):
    """The AND mask, bottom-up: a set bit lets the screen show through; rows padded to 4 bytes."""
    width = len(rows[0])
    row_bytes = (width + 31) // 32 * 4
    mask_rows = []
    for row in reversed(rows):
        bits = 0
        for pixel in row:
            bits = (bits << 1) | (1 if transparent(pixel) else 0)
        bits <<= row_bytes * 8 - width
        mask_rows.append(bits.to_bytes(row_bytes, "big"))
    return b"".join(mask_rows)


def bitmap_header(width, height, bits, image_size, colours):
    # The height counts the colour image and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, image_size, 0, 0,
                       colours, 0)


def xpm_image(width, height, pixels):
    """(width, height, colour count, bits per pixel, image) of the 16-colour image."""
    if (width, height) != (32, 32):
        fail(f"the XPM must be 32 x 32, not {width} x {height}")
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

    xor_rows = []
    for row in reversed(pixels):  # DIBs are stored bottom-up
        indices = [0 if rgb is None else palette.index(rgb) for rgb in row]
        xor_rows.append(bytes((indices[x] << 4) | indices[x + 1] for x in range(0, width, 2)))
    xor_bits = b"".join(xor_rows)  # 16 bytes a row: already DWORD-aligned
    and_bits = and_mask(pixels, lambda rgb: rgb is None)

    header = bitmap_header(width, height, 4, len(xor_bits) + len(and_bits), 16)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return width, height, 16, 4, header + colours + xor_bits + and_bits


def png_image(data, width, height, rows):
    """(width, height, colour count, bits per pixel, image) of a rendering."""
    if width != height or not 1 <= width <= 256:
        fail(f"an icon image must be square and at most 256 pixels, not {width} x {height}")
    if width >= 20:
        return width, height, 0, 32, data
    xor_bits = b"".join(bytes((b, g, r, a) if a else (0, 0, 0, 0))
                        for row in reversed(rows) for r, g, b, a in row)
    and_bits = and_mask(rows, lambda pixel: pixel[3] == 0)
    header = bitmap_header(width, height, 32, len(xor_bits) + len(and_bits), 0)
    return width, height, 0, 32, header + xor_bits + and_bits


def make_ico(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for width, height, colours, bits, image in images:
        # 256 is written as 0 in the byte the size has.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, bits,
                               len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(image[4] for image in images)


def main():
    if len(sys.argv) < 3:
        fail("usage: make_ico.py output.ico input.xpm [input.png ...]")
    images = [xpm_image(*read_xpm(sys.argv[2]))]
    images += [png_image(*read_png(path)) for path in sys.argv[3:]]
    ico = make_ico(images)
    with open(sys.argv[1], "wb") as f:
        f.write(ico)


if __name__ == "__main__":
    main()
