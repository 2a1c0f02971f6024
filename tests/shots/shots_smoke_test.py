#!/usr/bin/env python3
"""scripts/shots on the built game: the loading screen and the shop at
360x640. The shop is only reached by a replayed tap on the SHOP button, so
a tap placed wrong for the size shows the level instead; the same binary
and size must give the same bytes; the sheet puts both in two rows."""
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path


def read_png(path):
    """Width, height and rows of RGB(A) bytes of an 8-bit PNG."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), f"{path}: depth {depth}, colour type {colour}"
    bpp = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def pixel(png, x, y):
    _, _, bpp, rows = png
    return tuple(rows[y][x * bpp:x * bpp + 3])


def main():
    script, game, sheet = sys.argv[1:4]
    if not shutil.which("xvfb-run"):
        print("xvfb-run is not installed: skipped")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        for run in ("a", "b"):
            done = subprocess.run([sys.executable, script, "--only", "loading,shop", game, "360x640", str(tmp / run)],
                                  capture_output=True, text=True, timeout=100)
            assert done.returncode == 0, done.stderr
        failures = []
        for name in ("loading", "shop"):
            first, again = (tmp / run / f"{name}.png" for run in ("a", "b"))
            if first.read_bytes() != again.read_bytes():
                failures.append(f"{name}: two runs of the same binary at the same size differ")
        shop = read_png(tmp / "a" / "shop.png")
        if shop[:2] != (360, 640):
            failures.append(f"shop: {shop[0]}x{shop[1]}, not 360x640")
        else:
            # The shop's header bar is dark navy; behind it, the level's sky is light.
            r, g, b = pixel(shop, 180, 10)
            if r + g + b > 300:
                failures.append(f"shop: the top of the screen is light ({r},{g},{b}): the tap missed the SHOP button")

        out = tmp / "sheet.png"
        done = subprocess.run([sys.executable, script, "--sheet", "--tool", sheet, str(tmp / "a"), str(tmp / "b"),
                               str(out)], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            failures.append(f"sheet: ended with {done.returncode}: {done.stderr}")
        else:
            width, height = struct.unpack(">II", out.read_bytes()[16:24])
            if not (width > 2 * 360 and height > 2 * 640):
                failures.append(f"sheet: {width}x{height} cannot hold two rows of two 360x640 pictures")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
