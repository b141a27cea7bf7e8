#!/usr/bin/python3
"""A small SFTP (version 3) server for the faults real servers do not show.

sshd runs it as the account's SFTP subsystem (Subsystem sftp /usr/bin/python3 THIS
--fault NAME); it speaks on standard input and output. Its folders are virtual: every
folder lists what the fault asks for, and only the files the faults need exist.
"""
import argparse
import struct
import sys

FXP_INIT, FXP_VERSION = 1, 2
FXP_OPEN, FXP_CLOSE, FXP_READ, FXP_WRITE = 3, 4, 5, 6
FXP_LSTAT, FXP_FSTAT, FXP_SETSTAT, FXP_FSETSTAT = 7, 8, 9, 10
FXP_OPENDIR, FXP_READDIR, FXP_REMOVE, FXP_MKDIR, FXP_RMDIR = 11, 12, 13, 14, 15
FXP_REALPATH, FXP_STAT, FXP_RENAME = 16, 17, 18
FXP_STATUS, FXP_HANDLE, FXP_DATA, FXP_NAME, FXP_ATTRS = 101, 102, 103, 104, 105
FX_OK, FX_EOF, FX_NO_SUCH_FILE, FX_PERMISSION_DENIED, FX_FAILURE, FX_OP_UNSUPPORTED = 0, 1, 2, 3, 4, 8
ATTR_SIZE, ATTR_PERMISSIONS = 1, 4
S_IFDIR, S_IFREG = 0o040000, 0o100000

SHRINKING_ANNOUNCED = 100000
SHRINKING_SENT = 50000


def pattern(offset, length):
    return bytes((offset + i) % 251 for i in range(length))


class Server:
    def __init__(self, fault):
        self.fault = fault
        self.handles = {}
        self.next_handle = 0
        self.inp = sys.stdin.buffer
        self.out = sys.stdout.buffer

    # wire format
    def read_exact(self, count):
        data = b""
        while len(data) < count:
            piece = self.inp.read(count - len(data))
            if not piece:
                sys.exit(0)
            data += piece
        return data

    def send(self, kind, body):
        self.out.write(struct.pack(">IB", len(body) + 1, kind) + body)
        self.out.flush()

    @staticmethod
    def string(data):
        return struct.pack(">I", len(data)) + data

    @staticmethod
    def attrs(size=None, folder=False):
        mode = (S_IFDIR | 0o755) if folder else (S_IFREG | 0o644)
        if size is None:
            return struct.pack(">II", ATTR_PERMISSIONS, mode)
        return struct.pack(">IQI", ATTR_SIZE | ATTR_PERMISSIONS, size, mode)

    def status(self, rid, code, text=b""):
        self.send(FXP_STATUS, struct.pack(">II", rid, code) + self.string(text) + self.string(b""))

    def handle(self, rid, what):
        key = str(self.next_handle).encode()
        self.next_handle += 1
        self.handles[key] = what
        self.send(FXP_HANDLE, struct.pack(">I", rid) + self.string(key))

    def names(self, rid, entries):
        body = struct.pack(">II", rid, len(entries))
        for name, attributes in entries:
            kind = b"d" if struct.unpack(">I", attributes[:4])[0] == ATTR_PERMISSIONS else b"-"
            longname = kind + b"rw-r--r--    1 ostrel   ostrel          1 Dec 13 12:00 " + name
            body += self.string(name) + self.string(longname) + attributes
        self.send(FXP_NAME, body)

    # what the faults list and hold
    def folder_entries(self, state):
        if self.fault == "endless-folder":
            first = state["next"]
            state["next"] += 100
            return [(b"f%d" % n, self.attrs(size=1)) for n in range(first, first + 100)]
        if state["next"] > 0:
            return None
        state["next"] = 1
        return [(b".", self.attrs(folder=True)), (b"..", self.attrs(folder=True)),
                (b"../x", self.attrs(size=1)), (b"a/b", self.attrs(size=1)),
                (b"ctl\x01name", self.attrs(size=1)), (b"tab\tname", self.attrs(size=1)),
                (b"good.txt", self.attrs(size=4)), (b"sub", self.attrs(folder=True)),
                (b"shrinking.bin", self.attrs(size=SHRINKING_ANNOUNCED))]

    def file_size(self, path):
        name = path.rsplit(b"/", 1)[-1]
        if name == b"good.txt":
            return 4
        if name == b"shrinking.bin":
            return SHRINKING_ANNOUNCED
        return None

    def read_file(self, path, offset, length):
        name = path.rsplit(b"/", 1)[-1]
        if name == b"good.txt":
            data = b"good"
        elif name == b"shrinking.bin":
            data = pattern(0, SHRINKING_SENT)
        else:
            data = b""
        return data[offset:offset + length]

    def serve(self):
        while True:
            length, = struct.unpack(">I", self.read_exact(4))
            packet = self.read_exact(length)
            kind = packet[0]
            if kind == FXP_INIT:
                self.send(FXP_VERSION, struct.pack(">I", 3))
                continue
            rid, = struct.unpack(">I", packet[1:5])
            rest = packet[5:]

            def take_string(data):
                size, = struct.unpack(">I", data[:4])
                return data[4:4 + size], data[4 + size:]

            if kind == FXP_REALPATH:
                path, _ = take_string(rest)
                self.names(rid, [(b"/" if path in (b".", b"") else path, self.attrs(folder=True))])
            elif kind == FXP_OPENDIR:
                path, _ = take_string(rest)
                self.handle(rid, {"dir": path, "next": 0})
            elif kind == FXP_READDIR:
                key, _ = take_string(rest)
                entries = self.folder_entries(self.handles[key])
                if entries is None:
                    self.status(rid, FX_EOF)
                else:
                    self.names(rid, entries)
            elif kind == FXP_OPEN:
                path, rest = take_string(rest)
                flags, = struct.unpack(">I", rest[:4])
                if flags & 2 or self.file_size(path) is not None:  # SSH_FXF_WRITE
                    self.handle(rid, {"file": path})
                else:
                    self.status(rid, FX_NO_SUCH_FILE, b"No such file")
            elif kind == FXP_CLOSE:
                key, _ = take_string(rest)
                self.handles.pop(key, None)
                self.status(rid, FX_OK)
            elif kind == FXP_READ:
                key, rest = take_string(rest)
                offset, count = struct.unpack(">QI", rest[:12])
                data = self.read_file(self.handles[key]["file"], offset, count)
                if data:
                    self.send(FXP_DATA, struct.pack(">I", rid) + self.string(data))
                else:
                    self.status(rid, FX_EOF)
            elif kind == FXP_WRITE:
                if self.fault == "refused-write":
                    self.status(rid, FX_PERMISSION_DENIED, b"Permission denied")
                else:
                    self.status(rid, FX_OK)
            elif kind == FXP_FSTAT:
                key, _ = take_string(rest)
                size = self.file_size(self.handles[key]["file"])
                self.send(FXP_ATTRS, struct.pack(">I", rid) + self.attrs(size=size or 0))
            elif kind in (FXP_STAT, FXP_LSTAT):
                path, _ = take_string(rest)
                size = self.file_size(path)
                if size is None:
                    self.send(FXP_ATTRS, struct.pack(">I", rid) + self.attrs(folder=True))
                else:
                    self.send(FXP_ATTRS, struct.pack(">I", rid) + self.attrs(size=size))
            else:
                self.status(rid, FX_OP_UNSUPPORTED, b"Unsupported")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fault", default="hostile-names")
    Server(parser.parse_args().fault).serve()


if __name__ == "__main__":
    main()
