#!/usr/bin/python3
"""Loopback HTTPS collector for the analytics delivery tests.

Listens on 127.0.0.1 (a free port, or --port), prints "READY <port>" and
serves until SIGTERM, end of stdin or --lifetime seconds. Every POST is
stored as NNNN.json in --store before it is answered: the mode it met, the
path, the Authorization header and the parsed body. A line "MODE <mode>" on
stdin changes how later requests are answered and is confirmed with
"MODE <mode>" on stdout; a request to /<mode>/<path> is answered in that
mode whatever the current one (and stored with its path /<path>).

Modes: ok (200, the connection kept open for more), 500, timeout (waits
--delay seconds, then closes without an answer), close (closes without an
answer), partial (a 200 whose body breaks off), twice (the 200 answer sent
two times over), stall (never answers), 429 and 503 (with "Retry-After:
--retry-after" unless that is empty), 400. With --max-body N a body over N
bytes is answered 413 whatever the mode, as a proxy's body limit does (and
stored with the mode "413"). Every record also holds the number of the
connection it came on, counted from 1.
"""
import argparse
import http.server
import json
import os
import signal
import socket
import ssl
import sys
import threading
import time

MODES = ["ok", "500", "timeout", "close", "partial", "twice", "stall", "429", "503", "400"]
state = {"mode": "ok", "count": 0, "connections": 0}
lock = threading.Lock()


def say(line):
    print(line, flush=True)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        with lock:
            state["connections"] += 1
            self.connection_number = state["connections"]

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        # "/MODE/rest" is answered in MODE whatever the mode is by then, so a
        # request read late still meets what its sender was meant to meet.
        path = self.path
        parts = path.split("/", 2)
        with lock:
            mode = state["mode"]
            if len(parts) == 3 and parts[1] in MODES:
                mode, path = parts[1], "/" + parts[2]
            state["count"] += 1
            n = state["count"]
        if self.server.max_body is not None and length > self.server.max_body:
            mode = "413"
        try:
            body = json.loads(raw.decode("utf-8"))
        except ValueError:
            body = None
        record = {"mode": mode, "path": path, "authorization": self.headers.get("Authorization"),
                  "content_type": self.headers.get("Content-Type"), "body": body,
                  "connection": self.connection_number, "length": length}
        path = os.path.join(self.server.store, "%04d.json" % n)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        say("POST %d %s" % (n, mode))
        answer = b'{"ok":true}'
        whole = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
                 b"Connection: close\r\n\r\n" % len(answer)) + answer
        if mode == "ok":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
                             % len(answer) + answer)
            return
        elif mode in ("429", "503", "400", "413"):
            reason = {"429": b"Too Many Requests", "503": b"Service Unavailable", "400": b"Bad Request",
                      "413": b"Content Too Large"}[mode]
            wait = b""
            if mode in ("429", "503") and self.server.retry_after:
                wait = b"Retry-After: %s\r\n" % self.server.retry_after.encode()
            self.wfile.write(b"HTTP/1.1 %s %s\r\n%sContent-Length: 0\r\nConnection: close\r\n\r\n"
                             % (mode.encode(), reason, wait))
        elif mode == "twice":
            self.wfile.write(whole + whole)
        elif mode == "500":
            self.wfile.write(b"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        elif mode == "partial":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"ok\"")
            self.wfile.flush()
        elif mode == "timeout":
            time.sleep(self.server.delay)
        elif mode == "stall":
            while True:
                time.sleep(3600)
        self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def control():
    for line in sys.stdin:
        parts = line.split()
        if len(parts) == 2 and parts[0] == "MODE" and parts[1] in MODES:
            with lock:
                state["mode"] = parts[1]
            say("MODE " + parts[1])
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--store", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", choices=MODES, default="ok")
    parser.add_argument("--delay", type=float, default=3.0)
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--max-body", type=int, default=None)
    parser.add_argument("--retry-after", default="30")
    args = parser.parse_args()
    state["mode"] = args.mode

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(("127.0.0.1", args.port), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.store = args.store
    server.delay = args.delay
    server.max_body = args.max_body
    server.retry_after = args.retry_after

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    threading.Thread(target=control, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    say("READY %d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
