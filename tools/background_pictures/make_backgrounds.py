#!/usr/bin/env python3
"""Draws the main window's background pictures of skin/common/ (see docs/skin.md).

Plain Python, no packages: each picture is a smooth dark gradient, dithered so that it shows
no bands when stretched over the window, written as an 8-bit RGB PNG.

    python3 tools/background_pictures/make_backgrounds.py skin/common
"""
import math
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 640, 400  # the window's 16:10, stretched to its size

# Ordered dither (Bayer 4x4), in fractions of one colour step.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def glow(u, v, cx, cy, radius):
    """1 at (cx, cy), fading smoothly to 0 at `radius` (in picture widths)."""
    d = math.hypot((u - cx), (v - cy) * HEIGHT / WIDTH) / radius
    return max(0.0, 1.0 - d) ** 2


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


BASE = hexrgb("121418")  # the theme's window colour


def default(u, v):
    # The theme's colour with a faint light from the top: "skin_reset" looks like the start.
    return mix(BASE, hexrgb("171a20"), glow(u, v, 0.5, -0.1, 0.9))


def deep_sea(u, v):
    c = mix(hexrgb("0b1622"), hexrgb("0d2a33"), (u + v) / 2)
    return mix(c, hexrgb("12505e"), 0.55 * glow(u, v, 0.85, 0.1, 0.7))


def dusk(u, v):
    c = mix(hexrgb("15111f"), hexrgb("1d1230"), v)
    c = mix(c, hexrgb("4a1f5c"), 0.6 * glow(u, v, 0.2, 0.95, 0.6))
    return mix(c, hexrgb("2a1a48"), 0.5 * glow(u, v, 0.9, 0.2, 0.5))


def accent(u, v):
    c = mix(BASE, hexrgb("10181d"), u)
    return mix(c, hexrgb("0f5a6b"), 0.7 * glow(u, v, 1.0, 0.0, 0.75))


def forest(u, v):
    c = mix(hexrgb("0e1a15"), hexrgb("0a120f"), v)
    return mix(c, hexrgb("1f4a33"), 0.55 * glow(u, v, 0.3, 0.0, 0.8))


def ember(u, v):
    c = mix(hexrgb("141010"), hexrgb("1c1210"), v)
    c = mix(c, hexrgb("5c2414"), 0.6 * glow(u, v, 0.75, 1.05, 0.7))
    return mix(c, hexrgb("3a1a12"), 0.4 * glow(u, v, 0.1, 1.0, 0.5))


def aurora(u, v):
    c = mix(hexrgb("0c1118"), hexrgb("0a0e14"), v)
    band = math.exp(-((v - 0.35 - 0.12 * math.sin(u * 5.0 + 0.6)) / 0.09) ** 2)
    c = mix(c, hexrgb("1b6b55"), 0.55 * band * (0.6 + 0.4 * math.sin(u * 3.0 + 1.0)))
    band2 = math.exp(-((v - 0.5 - 0.1 * math.sin(u * 4.0 + 2.2)) / 0.07) ** 2)
    return mix(c, hexrgb("234d7a"), 0.45 * band2)


PICTURES = {
    "background.png": default,
    "skin_1.png": deep_sea,
    "skin_2.png": dusk,
    "skin_3.png": accent,
    "skin_4.png": forest,
    "skin_5.png": ember,
    "skin_6.png": aurora,
}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(shade):
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        v = y / (HEIGHT - 1)
        for x in range(WIDTH):
            u = x / (WIDTH - 1)
            threshold = (BAYER[y % 4][x % 4] + 0.5) / 16
            for channel in shade(u, v):
                row.append(max(0, min(255, int(channel + threshold))))
        rows.append(bytes(row))
    return png(WIDTH, HEIGHT, rows)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "skin/common")
    out.mkdir(parents=True, exist_ok=True)
    for name, shade in PICTURES.items():
        (out / name).write_bytes(draw(shade))
        print(out / name)


if __name__ == "__main__":
    main()
