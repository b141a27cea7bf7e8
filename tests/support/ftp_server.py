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
  fixed-listing answer LIST and MLSD with the bytes of --listing, whatever the folder
  endless-listing  answer LIST and MLSD with entry lines that never end
  endless-line  answer LIST and MLSD with one line that never ends
  short-size    announce one byte less than a download sends, in SIZE and in the 150 reply
  ignore-quit   never answer QUIT (a peer on a dead network), keeping the connection
  drop-upload   reset the data connection of an upload after --after-bytes arrived
  refuse-rest   answer REST with 502, as servers without restart support do
  busy-once     answer the first RETR, STOR and APPE with 450 (file busy), the rest normally
  unquoted-pwd  answer PWD without quotes around the folder
  refuse-prot   refuse PROT P (TLS on the control connection only)
  listing-only  offer neither MDTM nor MLSD/MLST: times come only from LIST lines
  close-early-once  end the first download's data connection after --after-bytes with an
                orderly close and 226, its full size announced in the 150 reply; later
                downloads are whole
  close-early-quiet  as close-early-once, with no size in the 150 reply
  truncate-tls  end a TLS download after --after-bytes without close_notify, say 226 and
                announce its size nowhere (no SIZE, no byte count in the 150 reply)

TLS (--tls, with --cert and --key):
  offered       AUTH TLS offered, plain FTP allowed
  required      login and data connections only over TLS
  implicit      TLS from the first byte, login and data only over TLS
  broken        AUTH TLS answered 234, then the connection is closed instead of a handshake
  plain-after-auth  AUTH TLS answered 234, then plain FTP goes on (no handshake)
--log-commands prints "EVENT command <VERB>" for every command the server receives.
--announce-size names a download's size in its 150 reply, as vsftpd does.
Every successful login prints "EVENT login"; every USER prints "EVENT user"; every REST
prints "EVENT rest <offset>".
A USER that arrives in clear on a TLS server prints "EVENT clear-login".
"""

import argparse
import itertools
import socket
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import BufferedIteratorProducer, DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


# The faults that end a download's data connection early, in good order.
CLOSE_EARLY = ("close-early-once", "close-early-quiet")


def event(what):
    sys.stdout.write("EVENT %s\n" % what)
    sys.stdout.flush()


def endless_listing(kind):
    if kind == "endless-line":
        chunk = b"x" * 65536
        return itertools.repeat(chunk)
    return (b"type=file;size=1; file%d\r\n" % i for i in itertools.count())


def make_handler(args):
    after_bytes = args.after_bytes
    busy_state = {"answered": False}
    early_state = {"closed": False}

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
            if (args.fault in CLOSE_EARLY and not early_state["closed"]
                    and self.tot_bytes_sent >= after_bytes):
                early_state["closed"] = True
                event("closed-early")
                self.transfer_finished = True
                self._resp = ("226 Transfer complete.", lambda *a, **k: None)
                self.close()
                return 0
            if args.fault in ("drop-data", "stall-data") + CLOSE_EARLY:
                data = data[:max(1, after_bytes - self.tot_bytes_sent)]
            return super().send(data)

        def handle_read(self):
            if args.fault == "drop-upload" and self.tot_bytes_received >= after_bytes:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
                event("dropped")
                # Without a reply on the control connection: the server went away.
                self.cmd_channel.close()
                self.close()
                return
            super().handle_read()

        handle_read_event = handle_read  # the base class binds its own the same way

    class Handler(FTPHandler):
        dtp_handler = FaultyDTPHandler
        # A refused login is answered at once; the default pause would slow the tests.
        auth_failed_timeout = 0.01
        # Names that are not UTF-8 on disk travel as their own bytes, as they do with
        # servers that do not speak UTF-8.
        unicode_errors = "surrogateescape"
        # Byte counts of partial sends are what the faults count.
        use_sendfile = args.fault not in ("drop-data", "stall-data") + CLOSE_EARLY

        def on_login(self, username):
            event("login")

        def pre_process_command(self, line, cmd, arg):
            if args.log_commands:
                event("command " + cmd)
            return super().pre_process_command(line, cmd, arg)

        def ftp_USER(self, line):
            event("user")
            return super().ftp_USER(line)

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
            if args.fault == "unquoted-pwd":
                self.respond("257 /home/ostrel is the current directory.")
                return None
            return super().ftp_PWD(line)

        def ftp_PASS(self, line):
            if args.fault == "echo-pass":
                self.respond("530 Password %s is wrong." % line)
                return None
            return super().ftp_PASS(line)

        def ftp_LIST(self, path):
            return self._listing(path, super().ftp_LIST)

        def ftp_MLSD(self, path):
            return self._listing(path, super().ftp_MLSD)

        def _listing(self, path, original):
            if args.fault == "fixed-listing":
                event("listing-type-%s" % self._current_type)
                with open(args.listing, "rb") as f:
                    self.push_dtp_data(f.read(), cmd="LIST")
                return path
            if args.fault in ("endless-listing", "endless-line"):
                event("endless")
                self.push_dtp_data(BufferedIteratorProducer(endless_listing(args.fault)),
                                   isproducer=True, cmd="LIST")
                return path
            return original(path)

        def respond(self, resp, *more, **named):
            if getattr(self, "_announce", None) is not None and resp[:4] in ("150 ", "125 "):
                resp = resp[:4] + "Opening BINARY mode data connection (%d bytes)." % self._announce
            elif getattr(self, "_announce_once", None) is not None and resp[:4] in ("150 ", "125 "):
                resp = resp[:4] + "Opening BINARY mode data connection (%d bytes)." % self._announce_once
                self._announce_once = None
            return super().respond(resp, *more, **named)

        def ftp_SIZE(self, path):
            if args.fault == "truncate-tls":
                self.respond("502 SIZE is not offered here.")
                return None
            if args.fault == "short-size" and self.fs.isfile(self.fs.realpath(path)):
                self.respond("213 %d" % (self.fs.getsize(path) - 1))
                return None
            return super().ftp_SIZE(path)

        def ftp_RETR(self, file):
            if self._busy_once():
                return None
            if args.fault == "short-size":
                # As vsftpd words it, with a size that the data then exceeds: a file that
                # grew while it was sent.
                self._announce = self.fs.getsize(file) - 1
                self.push_dtp_data(open(file, "rb").read(), cmd="RETR")
                self._announce = None
                return file
            if ((args.announce_size or args.fault == "close-early-once")
                    and self.fs.isfile(file)):
                # The 150 reply may wait for the data connection: it takes the size then.
                self._announce_once = self.fs.getsize(file)
            return super().ftp_RETR(file)

        def ftp_REST(self, line):
            event("rest " + line.strip())
            if args.fault == "refuse-rest":
                self.respond("502 REST not implemented.")
                return
            return FTPHandler.ftp_REST(self, line)

        def _busy_once(self):
            if args.fault == "busy-once" and not busy_state["answered"]:
                busy_state["answered"] = True
                event("busy")
                self.respond("450 File busy, try again later.")
                return True
            return False

        def ftp_STOR(self, file, mode="w"):
            if self._busy_once():
                return
            return FTPHandler.ftp_STOR(self, file, mode)

        def ftp_APPE(self, file):
            if self._busy_once():
                return
            return FTPHandler.ftp_APPE(self, file)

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
    if args.fault == "listing-only":
        # Left out of FEAT as well, and answered as unknown commands.
        Handler.proto_cmds = {verb: info for verb, info in FTPHandler.proto_cmds.items()
                              if verb not in ("MDTM", "MLSD", "MLST")}
    return Handler


def make_tls_handler(handler, args):
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class TlsDTPHandler(TLS_DTPHandler):
        def send(self, data):
            if args.fault == "truncate-tls" and not self.receive:
                left = args.after_bytes - self.tot_bytes_sent
                if left <= 0:
                    # The end of a TCP stream without TLS's closing notice, the way a
                    # man in the middle cuts a transfer short, and 226 all the same.
                    event("truncated")
                    self.socket.sock_shutdown(socket.SHUT_RDWR)
                    self._error = True
                    self.transfer_finished = True
                    self._resp = ("226 Transfer complete.", lambda *a, **k: None)
                    self.close()
                    return 0
                data = data[:left]
            return super().send(data)

        def readable(self):
            # A client that begins the data connection's handshake before sending the
            # transfer command is not a client that went away: pyftpdlib would close
            # the connection here.
            if self._ssl_accepting:
                return True
            return super().readable()

    class TlsHandler(TLS_FTPHandler, handler):
        dtp_handler = TlsDTPHandler
        certfile = args.cert
        keyfile = args.key
        tls_control_required = args.tls in ("required", "implicit")
        tls_data_required = args.tls in ("required", "implicit")

        def handle(self):
            if args.tls == "implicit":
                self.secure_connection(self.ssl_context)
            return super().handle()

        def ftp_AUTH(self, line):
            if args.tls == "broken":
                event("broken-handshake")
                self.respond("234 AUTH %s successful." % line.upper())
                self.close_when_done()
                return None
            if args.tls == "plain-after-auth":
                event("plain-after-auth")
                self.respond("234 AUTH %s successful." % line.upper())
                self.respond("200 Still in clear.")
                return None
            return super().ftp_AUTH(line)

        def ftp_PROT(self, line):
            if args.fault == "refuse-prot" and line.upper() == "P":
                event("prot-refused")
                self.respond("536 PROT P is not offered here.")
                return None
            return super().ftp_PROT(line)

        def ftp_USER(self, line):
            if not self._ssl_established:
                event("clear-login")
            return super().ftp_USER(line)

    return TlsHandler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password-file", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--fault", default="none",
                        choices=["none", "idle-close", "drop-data", "refuse-active",
                                 "ignore-active", "stall-data", "pasv-elsewhere", "bad-pwd", "echo-pass",
                                 "fixed-listing", "endless-listing", "endless-line",
                                 "short-size",
                                 "ignore-quit", "drop-upload", "refuse-rest", "busy-once",
                                 "unquoted-pwd", "refuse-prot", "truncate-tls", "listing-only",
                                 "close-early-once", "close-early-quiet"])
    parser.add_argument("--listing", default="")
    parser.add_argument("--log-commands", action="store_true")
    parser.add_argument("--announce-size", action="store_true")
    parser.add_argument("--idle-seconds", type=float, default=1.0)
    parser.add_argument("--after-bytes", type=int, default=65536)
    parser.add_argument("--tls", default="none",
                        choices=["none", "offered", "required", "implicit", "broken",
                                 "plain-after-auth"])
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    args = parser.parse_args()

    with open(args.password_file, encoding="utf-8") as f:
        password = f.read()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
    handler = make_handler(args)
    if args.tls != "none":
        handler = make_tls_handler(handler, args)
    handler.authorizer = authorizer
    handler.banner = "Ostrel test server ready."

    server = FTPServer((args.host, 0), handler)
    server.max_cons = 256
    sys.stdout.write("PORT %d\n" % server.address[1])
    sys.stdout.flush()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
