#!/usr/bin/env python3
"""Draws the program's icon: host/icons/hicolor/scalable/apps/varnix.svg and
PNG pictures of the usual sizes beside it (host/icons/hicolor/NxN/apps/varnix.png).

The same shapes are written as SVG and rasterised here (4 x 4 samples a pixel,
plain zlib PNG), so the build needs no SVG renderer.
usage: tools/make_icons.py"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "host", "icons", "hicolor")
SIZES = [16, 24, 32, 48, 64, 128, 256]

# Shapes on a 256 x 256 canvas, drawn in order: a dark case, the screen, the
# rainbow stripes of the 1980s across its lower right corner and a white V.
CASE = (8, 8, 248, 248, 40)                 # rounded rectangle: x0, y0, x1, y1, radius
SCREEN = (28, 28, 228, 228, 24)
STRIPES = [("#d7263d", 0), ("#f49d37", 1), ("#f5e663", 2), ("#3fa34d", 3), ("#2e86ab", 4)]
V = [(56, 60), (100, 60), (128, 150), (156, 60), (200, 60), (148, 196), (108, 196)]
COLOURS = {"case": "#1d2230", "screen": "#0b1020", "v": "#f4f4f4"}


def stripe_band(k):
    # The band between the lines x + y = a and x + y = a + 22.
    a = 330 + 22 * k
    return a, a + 22


def in_rounded(x, y, r):
    x0, y0, x1, y1, radius = r
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + radius), x1 - radius)
    cy = min(max(y, y0 + radius), y1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def colour_at(x, y):
    if not in_rounded(x, y, CASE):
        return None
    colour = COLOURS["case"]
    if in_rounded(x, y, SCREEN):
        colour = COLOURS["screen"]
        for name, k in STRIPES:
            low, high = stripe_band(k)
            if low <= x + y < high:
                colour = name
    if in_polygon(x, y, V):
        colour = COLOURS["v"]
    return colour


def render(size):
    rows = []
    samples = 4
    scale = 256.0 / size
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    c = colour_at(x, y)
                    if c:
                        cr, cg, cb = rgb(c)
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            n = samples * samples
            if a:
                row += bytes([r // a, g // a, b // a, 255 * a // n])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(b"".join(rows), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def svg():
    def rounded(r, fill):
        x0, y0, x1, y1, radius = r
        return (f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{radius}" '
                f'fill="{fill}"/>\n')

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n',
             '  <clipPath id="screen">\n', rounded(SCREEN, "#000").replace("  <rect", "    <rect"),
             '  </clipPath>\n', rounded(CASE, COLOURS["case"]), rounded(SCREEN, COLOURS["screen"]),
             '  <g clip-path="url(#screen)">\n']
    for name, k in STRIPES:
        low, high = stripe_band(k)
        # The band low <= x + y < high, as a polygon across the canvas.
        parts.append(f'    <polygon points="{low - 256},256 {high - 256},256 256,{high - 256} 256,{low - 256}" '
                     f'fill="{name}"/>\n')
    parts.append('  </g>\n')
    points = " ".join(f"{x},{y}" for x, y in V)
    parts.append(f'  <polygon points="{points}" fill="{COLOURS["v"]}"/>\n</svg>\n')
    return "".join(parts)


def main():
    scalable = os.path.join(ROOT, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, "varnix.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        folder = os.path.join(ROOT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "varnix.png"), size, render(size))


if __name__ == "__main__":
    main()
