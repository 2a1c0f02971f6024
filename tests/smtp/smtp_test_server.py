#!/usr/bin/python3
"""Loopback SMTP submission server for the mail client's tests.

Listens on a free port of 127.0.0.1, prints "READY <port>" and serves until
SIGTERM, end of stdin (the test process went away) or --lifetime seconds.
Each accepted message is stored as NNN.json in --store: envelope, whether TLS
was on, the headers and body as Python's email parser reads them, and whether
the raw bytes held a bare CR or LF. Not a mail server: nothing is relayed.

Modes: tls (STARTTLS required, AUTH only after it), notls (AUTH in clear, no
STARTTLS offered), silent (accepts TCP, never speaks), stall (like tls, but
never answers the end of the message), noauth (STARTTLS, no AUTH offered,
takes any mail), noauth554 (STARTTLS, no AUTH offered, and every recipient
refused with 554 as a server that wants a login it does not offer).
"""
import argparse
import asyncio
import email.parser
import email.policy
import json
import os
import re
import signal
import socket
import ssl
import sys

try:
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
except ImportError:
    print("aiosmtpd missing: install the Debian package python3-aiosmtpd (scripts/setup does)", flush=True)
    sys.exit(3)


def say(line):
    print(line, flush=True)


class Store:
    def __init__(self, folder, stall, refuse_rcpt=False):
        self.folder = folder
        self.stall = stall
        self.refuse_rcpt = refuse_rcpt
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse_rcpt:
            say("RCPT refused")
            return "554 5.7.1 <%s>: Relay access denied" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.stall:
            say("STALL")
            await asyncio.Event().wait()
        raw = envelope.original_content
        message = email.parser.BytesParser(policy=email.policy.default).parsebytes(raw)
        payload = message.get_payload(decode=True) or b""
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "tls": session.ssl is not None,
            "header_names": [name for name, _ in message.items()],
            "subject": str(message.get("Subject", "")),
            "content_type": message.get_content_type(),
            "charset": message.get_content_charset(),
            "body": payload.decode("utf-8"),
            "longest_line": max(len(line) for line in raw.split(b"\r\n")),
            "bare_eol": re.search(rb"\r(?!\n)|(?<!\r)\n", raw) is not None,
        }
        self.count += 1
        path = os.path.join(self.folder, "%03d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        say("STORED " + path)
        return "250 OK stored"


class NoLoginStore(Store):
    """Offers no AUTH at all (aiosmtpd always lists the line, even empty)."""

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        return [r for r in responses if not r.startswith("250-AUTH")]


class Silent(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport  # kept open, never written to
        say("CONNECTED")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["tls", "notls", "silent", "stall", "noauth", "noauth554"], default="tls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--store", required=True)
    parser.add_argument("--user", default="feedback@example.test")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--lifetime", type=float, default=60)
    args = parser.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        say("AUTH %s %s %s" % (mechanism, "tls" if session.ssl else "clear", "ok" if ok else "fail"))
        return AuthResult(success=ok, handled=False)

    if args.mode in ("noauth", "noauth554"):
        store = NoLoginStore(args.store, stall=False, refuse_rcpt=args.mode == "noauth554")
    else:
        store = Store(args.store, stall=args.mode == "stall")

    def smtp_session():
        if args.mode == "silent":
            return Silent()
        if args.mode == "notls":
            return SMTP(store, hostname="localhost", auth_required=True, auth_require_tls=False,
                        authenticator=authenticator)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        if args.mode in ("noauth", "noauth554"):
            return SMTP(store, hostname="localhost", tls_context=context, require_starttls=True)
        return SMTP(store, hostname="localhost", tls_context=context, require_starttls=True,
                    auth_required=True, auth_require_tls=True, authenticator=authenticator)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    loop.run_until_complete(loop.create_server(smtp_session, sock=listener))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.call_later(args.lifetime, loop.stop)

    def on_stdin():
        if not os.read(0, 4096):
            loop.stop()
    loop.add_reader(0, on_stdin)

    say("READY %d" % listener.getsockname()[1])
    loop.run_forever()
    sys.stdout.flush()
    os._exit(0)  # pending stalled sessions need no orderly end


if __name__ == "__main__":
    main()
