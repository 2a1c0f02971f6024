#!/usr/bin/env python3
"""Writes NAME.gz (and NAME.br where Debian's brotli tool is installed) beside
each of the page's text and binary files, so a server can send them
compressed as they are: web/serve.py does, and the README says how any
static host can. A copy that saves nothing is not kept.

precompress.py FOLDER"""
import gzip
import os
import shutil
import subprocess
import sys

FILES = ["index.html", "index.js", "index.wasm", "index.data", "page.css", "sw.js", "manifest.webmanifest", "icon.svg"]


def main():
    folder = sys.argv[1]
    brotli = shutil.which("brotli")
    for name in FILES:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        size = os.path.getsize(path)
        with open(path, "rb") as f:
            data = f.read()
        with open(path + ".gz", "wb") as out:
            out.write(gzip.compress(data, compresslevel=9, mtime=0))
        if brotli:
            subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)
        for kind in (".gz", ".br"):
            if os.path.exists(path + kind) and os.path.getsize(path + kind) >= size:
                os.remove(path + kind)


if __name__ == "__main__":
    main()
