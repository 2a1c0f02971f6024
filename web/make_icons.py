#!/usr/bin/env python3
"""Draws the page's PNG icons from web/icon.svg (a rounded square and flat
polygons, which is all that icon uses): icon-192.png, icon-512.png and
icon-maskable-512.png, whose backdrop fills the square so a phone may cut
any shape from it (the gem already sits inside the middle 80%).

make_icons.py icon.svg OUT_FOLDER"""
import math
import re
import struct
import sys
import zlib

SUB = 4  # rows sampled per pixel


def colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255 for i in (0, 2, 4))


def rounded_square(w, h, r, steps=24):
    points = []
    for cx, cy, a0 in ((w - r, r, -90), (w - r, h - r, 0), (r, h - r, 90), (r, r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def shapes_of(svg, maskable):
    view = [float(v) for v in re.search(r'viewBox="([^"]+)"', svg).group(1).split()]
    out = []
    for m in re.finditer(r"<(rect|polygon)\b([^>]*)/>", svg):
        attrs = dict(re.findall(r'([\w-]+)="([^"]*)"', m.group(2)))
        if m.group(1) == "rect":
            w, h = float(attrs["width"]), float(attrs["height"])
            r = 0 if maskable else float(attrs.get("rx", 0))
            points = rounded_square(w, h, r) if r > 0 else [(0, 0), (w, 0), (w, h), (0, h)]
        else:
            nums = [float(v) for v in re.split(r"[\s,]+", attrs["points"].strip())]
            points = list(zip(nums[0::2], nums[1::2]))
        out.append((points, colour(attrs["fill"]), float(attrs.get("opacity", 1))))
    return view[2], out


def draw(size, view, shapes):
    rgb = [[0.0, 0.0, 0.0] for _ in range(size * size)]
    alpha = [0.0] * (size * size)
    k = size / view
    for points, (r, g, b), opacity in shapes:
        pts = [(x * k, y * k) for x, y in points]
        edges = list(zip(pts, pts[1:] + pts[:1]))
        cover = [0.0] * (size * size)
        for row in range(size * SUB):
            y = (row + 0.5) / SUB
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0) for (x0, y0), (x1, y1) in edges
                        if (y0 <= y < y1) or (y1 <= y < y0))
            base = (row // SUB) * size
            for a, z in zip(xs[0::2], xs[1::2]):
                a, z = max(0.0, a), min(float(size), z)
                i = int(a)
                while i < z:
                    cover[base + i] += (min(z, i + 1) - max(a, i)) / SUB
                    i += 1
        for i, c in enumerate(cover):
            if c <= 0:
                continue
            a = min(1.0, c) * opacity
            p = rgb[i]
            p[0], p[1], p[2] = p[0] * (1 - a) + r * a, p[1] * (1 - a) + g * a, p[2] * (1 - a) + b * a
            alpha[i] = a + alpha[i] * (1 - a)
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            i = y * size + x
            a = alpha[i]
            # The colour was mixed over black: undo that where the icon is see-through.
            rows += bytes(round(255 * min(1.0, v / a)) if a > 0 else 0 for v in rgb[i]) + bytes([round(255 * a)])
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    svg_file, out = sys.argv[1], sys.argv[2]
    svg = open(svg_file, encoding="utf-8").read()
    for name, size, maskable in (("icon-192.png", 192, False), ("icon-512.png", 512, False),
                                 ("icon-maskable-512.png", 512, True)):
        view, shapes = shapes_of(svg, maskable)
        with open(f"{out}/{name}", "wb") as f:
            f.write(png(size, draw(size, view, shapes)))


if __name__ == "__main__":
    main()
