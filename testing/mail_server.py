#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An SMTP server on 127.0.0.1 for the tests of sending mail.

Run with Debian's /usr/bin/python3 (python3-aiosmtpd). Prints "port N" on
standard output once it listens, then keeps each message it accepts in
FOLDER as 000001.eml and on, its envelope beside it as 000001.env (MAIL
FROM, then one line per RCPT TO). Ends when its standard input closes.
"""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Keeper:
    """Keeps messages, and misbehaves as asked."""

    def __init__(self, args):
        self.args = args
        self.accepted = 0
        self.kept = max((int(name.split(".")[0])
                         for name in os.listdir(args.folder)
                         if name.endswith(".eml")), default=0)

    async def handle_MAIL(self, server, session, envelope, address, options):
        if self.args.drop_after is not None and \
                self.accepted >= self.args.drop_after:
            server.transport.abort()
            return "421 gone"
        if self.args.stall_after is not None and \
                self.accepted >= self.args.stall_after:
            await asyncio.sleep(3600)
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address in self.args.refuse:
            return "550 5.1.1 No such mailbox here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.args.delay_ms:
            await asyncio.sleep(self.args.delay_ms / 1000)
        self.accepted += 1
        self.kept += 1
        stem = os.path.join(self.args.folder, "%06d" % self.kept)
        with open(stem + ".eml.part", "wb") as message:
            message.write(envelope.original_content)
        with open(stem + ".env", "w") as envelope_file:
            envelope_file.write(envelope.mail_from + "\n")
            for rcpt in envelope.rcpt_tos:
                envelope_file.write(rcpt + "\n")
        os.rename(stem + ".eml.part", stem + ".eml")
        return "250 Message accepted"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == user and
              auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)
    return check


def server_context(args):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"],
                        default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--auth", help="USER:PASSWORD required to send")
    parser.add_argument("--refuse", action="append", default=[],
                        help="an address refused with 550")
    parser.add_argument("--drop-after", type=int,
                        help="drop the connection after this many messages")
    parser.add_argument("--stall-after", type=int,
                        help="stop answering after this many messages")
    parser.add_argument("--delay-ms", type=int, default=0,
                        help="wait this long before accepting each message")
    args = parser.parse_args()

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    keeper = Keeper(args)
    options = {"hostname": "localhost", "loop": loop}
    if args.tls == "starttls":
        options["tls_context"] = server_context(args)
        options["require_starttls"] = True
    if args.auth:
        user, password = args.auth.split(":", 1)
        options["authenticator"] = authenticator(user, password)
        options["auth_required"] = True
        options["auth_require_tls"] = args.tls == "starttls"
    implicit = server_context(args) if args.tls == "implicit" else None
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(keeper, **options), "127.0.0.1", 0, ssl=implicit))
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.add_reader(sys.stdin.fileno(), lambda: loop.stop()
                    if not os.read(sys.stdin.fileno(), 4096) else None)
    loop.run_forever()


if __name__ == "__main__":
    main()
