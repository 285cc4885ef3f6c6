#!/usr/bin/env python3
"""Renders Tidewell's window icon into resources/icons/tidewell-<size>.png.

The icon is drawn from a few geometric shapes (a rounded tile with a night-sea gradient, a
rising moon and two waves), each pixel supersampled for smooth edges. Only the standard
library is needed, so the PNG files can be regenerated on any machine:

    python3 scripts/render-icon.py
"""
import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # supersampling grid per pixel edge

TOP = (0x2B, 0x8C, 0xD8)
BOTTOM = (0x0A, 0x2F, 0x5C)
MOON = (0xFF, 0xD8, 0x5E)
WAVE_FRONT = (0xFF, 0xFF, 0xFF)
WAVE_BACK = (0x8F, 0xD3, 0xFF)


def inside_tile(x, y):
    """Rounded square covering the whole icon with a small margin."""
    margin, radius = 0.04, 0.2
    lo, hi = margin + radius, 1.0 - margin - radius
    dx = max(lo - x, 0.0, x - hi)
    dy = max(lo - y, 0.0, y - hi)
    return dx * dx + dy * dy <= radius * radius


def wave_centre(x, base, phase):
    return base + 0.05 * math.sin(2.0 * math.pi * (1.25 * x + phase))


def colour_at(x, y):
    """Colour of the icon at a point of the unit square, or None outside the tile."""
    if not inside_tile(x, y):
        return None
    t = y
    colour = tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))
    if (x - 0.66) ** 2 + (y - 0.30) ** 2 <= 0.15 ** 2:
        colour = MOON
    if abs(y - wave_centre(x, 0.60, 0.10)) <= 0.055:
        colour = WAVE_BACK
    if abs(y - wave_centre(x, 0.77, 0.45)) <= 0.055:
        colour = WAVE_FRONT
    return colour


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter type "none"
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    c = colour_at(x, y)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / SAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(out, f"tidewell-{size}.png"), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
