#!/usr/bin/env python3
"""Draws the splash picture (resources/bvsplash.dib, an 8-bit BMP) and the about box's logo
(resources/bitmap210.png). Run by hand; the files are kept in the repository."""
import struct
import sys
import zlib
from pathlib import Path

# A 5 x 7 pixel alphabet for the program's name.
LETTERS = {
    "B": ["1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."],
    "r": [".....", ".....", "1.11.", "11..1", "1....", "1....", "1...."],
    "e": [".....", ".....", ".111.", "1...1", "11111", "1....", ".111."],
    "v": [".....", ".....", "1...1", "1...1", "1...1", ".1.1.", "..1.."],
    "a": [".....", ".....", ".111.", "....1", ".1111", "1...1", ".1111"],
    "n": [".....", ".....", "1.11.", "11..1", "1...1", "1...1", "1...1"],
    "o": [".....", ".....", ".111.", "1...1", "1...1", "1...1", ".111."],
}


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def picture(width, height, title_scale, title_y, staff_top, gradient):
    white, lilac = (255, 255, 255), (0x80, 0x80, 0xC8)
    px = [[blend(white, lilac, y / (height - 1)) if gradient else white for _ in range(width)] for y in range(height)]
    ink = (24, 24, 48)
    gap = 10
    for k in range(5):
        y = staff_top + k * gap
        for x in range(16, width - 16):
            px[y][x] = ink
    # A few notes climbing the staff, heads as filled ellipses with stems.
    for i, step in enumerate([8, 6, 4, 3, 1, 2, 0]):
        cx = 60 + i * ((width - 120) // 6)
        cy = staff_top + step * gap // 2
        for y in range(cy - 5, cy + 6):
            for x in range(cx - 7, cx + 8):
                if ((x - cx) / 7.0) ** 2 + ((y - cy) / 4.6) ** 2 <= 1.0:
                    px[y][x] = ink
        for y in range(cy - 34, cy):
            px[y][cx + 6] = ink
            px[y][cx + 7] = ink
    # The name, centred above the staff.
    name = "Brevano"
    letter_w = 6 * title_scale
    x0 = (width - letter_w * len(name)) // 2
    y0 = title_y
    for n, ch in enumerate(name):
        for r, row in enumerate(LETTERS[ch]):
            for c, bit in enumerate(row):
                if bit == "1":
                    for dy in range(title_scale):
                        for dx in range(title_scale):
                            px[y0 + r * title_scale + dy][x0 + n * letter_w + c * title_scale + dx] = (60, 40, 110)
    return px


def write_bmp8(path, px):
    height, width = len(px), len(px[0])
    colours = sorted({c for row in px for c in row})
    assert len(colours) <= 256, len(colours)
    index = {c: i for i, c in enumerate(colours)}
    stride = (width + 3) & ~3
    palette = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in colours)
    palette += b"\0" * (4 * 256 - len(palette))
    rows = b"".join(bytes(index[c] for c in px[y]) + b"\0" * (stride - width) for y in range(height - 1, -1, -1))
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    Path(path).write_bytes(header + info + palette + rows)


def write_png(path, px):
    height, width = len(px), len(px[0])
    raw = b"".join(b"\0" + bytes(v for c in row for v in c) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                           chunk(b"IEND", b""))


if __name__ == "__main__":
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    write_bmp8(root / "resources" / "bvsplash.dib", picture(400, 240, 6, 36, 150, True))
    write_png(root / "resources" / "bitmap210.png", picture(360, 110, 3, 6, 62, False))
