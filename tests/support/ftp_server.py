#!/usr/bin/python3
"""A pyftpdlib server for Ostrel's FTP tests, with optional misbehaviour.

Prints "PORT <n>" once it listens on a free loopback port, then one "EVENT <what>" line
for each fault it acts out, so the test can wait on it instead of on the clock.

Faults:
  idle-close    421 and close after --idle-seconds without a command
  drop-data     reset the data connection of a download after --after-bytes
  refuse-active answer PORT and EPRT with 502
  ignore-active accept PORT and EPRT but never connect
  stall-data    stop sending a download after --after-bytes, keeping it open
  pasv-elsewhere  refuse EPSV and name another host in the PASV reply
  bad-pwd       report a login folder with a control character in it
  echo-pass     refuse every login, quoting the password in the reply
  ignore-quit   never answer QUIT (a peer on a dead network), keeping the connection
"""

import argparse
import socket
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def event(what):
    sys.stdout.write("EVENT %s\n" % what)
    sys.stdout.flush()


def make_handler(args):
    after_bytes = args.after_bytes

    class FaultyDTPHandler(DTPHandler):
        def send(self, data):
            if args.fault == "drop-data" and self.tot_bytes_sent >= after_bytes:
                # RST instead of FIN: the way a broken route or a crashed peer looks.
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
                event("dropped")
                self.handle_close()
                return 0
            if args.fault == "stall-data" and self.tot_bytes_sent >= after_bytes:
                if not getattr(self, "_stalled", False):
                    self._stalled = True
                    # Stop asking to write; reading only notices the client leaving.
                    self.modify_ioloop_events(self.ioloop.READ)
                    event("stalled")
                return 0
            if args.fault in ("drop-data", "stall-data"):
                data = data[:max(1, after_bytes - self.tot_bytes_sent)]
            return super().send(data)

    class Handler(FTPHandler):
        dtp_handler = FaultyDTPHandler
        # A refused login is answered at once; the default pause would slow the tests.
        auth_failed_timeout = 0.01
        # Byte counts of partial sends are what the faults count.
        use_sendfile = args.fault not in ("drop-data", "stall-data")

        def ftp_PORT(self, line):
            return self._active(line, super().ftp_PORT)

        def ftp_EPRT(self, line):
            return self._active(line, super().ftp_EPRT)

        def _active(self, line, original):
            if args.fault == "refuse-active":
                event("refused-active")
                self.respond("502 Active mode is not allowed here.")
                return None
            if args.fault == "ignore-active":
                event("ignored-active")
                self.respond("200 Active data connection established.")
                return None
            return original(line)

        def ftp_EPSV(self, line):
            if args.fault == "pasv-elsewhere":
                self.respond("502 Use PASV.")
                return None
            return super().ftp_EPSV(line)

        def ftp_PASV(self, line):
            if args.fault == "pasv-elsewhere":
                event("pasv-elsewhere")
            return super().ftp_PASV(line)

        def ftp_PWD(self, line):
            if args.fault == "bad-pwd":
                self.respond('257 "/evil\x1b[2Jdir" is the current directory.')
                return None
            return super().ftp_PWD(line)

        def ftp_PASS(self, line):
            if args.fault == "echo-pass":
                self.respond("530 Password %s is wrong." % line)
                return None
            return super().ftp_PASS(line)

        def ftp_QUIT(self, line):
            if args.fault == "ignore-quit":
                event("quit-ignored")
                return None
            return super().ftp_QUIT(line)

        def on_disconnect(self):
            event("disconnected")

    if args.fault == "idle-close":
        Handler.timeout = args.idle_seconds
    if args.fault == "pasv-elsewhere":
        # TEST-NET-1: an address nobody answers on.
        Handler.masquerade_address = "192.0.2.1"
    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password-file", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--fault", default="none",
                        choices=["none", "idle-close", "drop-data", "refuse-active",
                                 "ignore-active", "stall-data", "pasv-elsewhere", "bad-pwd", "echo-pass",
                                 "ignore-quit"])
    parser.add_argument("--idle-seconds", type=float, default=1.0)
    parser.add_argument("--after-bytes", type=int, default=65536)
    args = parser.parse_args()

    with open(args.password_file, encoding="utf-8") as f:
        password = f.read()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
    handler = make_handler(args)
    handler.authorizer = authorizer
    handler.banner = "Ostrel test server ready."

    server = FTPServer((args.host, 0), handler)
    server.max_cons = 256
    sys.stdout.write("PORT %d\n" % server.address[1])
    sys.stdout.flush()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
