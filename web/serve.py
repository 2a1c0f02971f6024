#!/usr/bin/env python3
"""Serves the built page folder. Loopback by default; --host puts it on
another address so a phone on the same network can open it, and --cert/--key
serve it over HTTPS (a service worker, and so the offline copy, needs HTTPS
anywhere but on localhost). Where the build left NAME.br or NAME.gz beside a
file and the browser takes that encoding, the compressed copy is sent as it
is, with its Content-Encoding. --isolated makes the page cross-origin
isolated: an isolated page's clock ticks in microseconds rather than tenths
of a millisecond, which the page's frame figures need (scripts/bench); the
game plays the same without it."""
import argparse
import functools
import http.server
import os
import ssl
import sys
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".json": "application/json",
    ".css": "text/css",
    ".html": "text/html; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        # Only the page's own files, all at the top of the folder: the build
        # tree and the libraries beside them are nobody's business.
        path = urllib.parse.urlsplit(self.path).path
        if path.count("/") > 1 or path.startswith("/."):
            self.send_error(404)
            return None
        if path.endswith((".gz", ".br")):
            self.send_error(404)  # only ever sent as the encoding of their file
            return None
        name = "index.html" if path == "/" else path[1:]
        original = os.path.join(self.directory, name)
        taken = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in taken and os.path.isfile(original + suffix) and os.path.isfile(original):
                f = open(original + suffix, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(original))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return f
        return super().send_head()

    def end_headers(self):
        # The service worker script must be looked at again on every visit.
        if self.path.split("?")[0].endswith("sw.js"):
            self.send_header("Cache-Control", "no-cache")
        if self.server.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("folder")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--quiet", action="store_true")
    p.add_argument("--isolated", action="store_true")
    a = p.parse_args()
    if bool(a.cert) != bool(a.key):
        sys.exit("serve: --cert and --key go together")
    server = http.server.ThreadingHTTPServer((a.host, a.port), functools.partial(Handler, directory=a.folder))
    server.quiet = a.quiet
    server.isolated = a.isolated
    scheme = "http"
    if a.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    host = f"[{a.host}]" if ":" in a.host else a.host
    print(f"serving {a.folder} at {scheme}://{host}:{server.server_address[1]}/index.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
