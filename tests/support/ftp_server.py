#!/usr/bin/python3
"""A loopback FTP server for the tests (pyftpdlib).

Prints "PORT <n>" once it listens, writes every command it receives to --log (PASS masked),
and runs until it is terminated. --mode picks a behaviour:
  normal       NLST accepts a glob mask ("NLST *.jpg")
  nomask       stock NLST (a mask is taken as a path and gets 550)
  norepl       RNTO onto an existing file is refused with 550
  user230      USER is answered with 230, no password asked
  cannotlogin  a wrong password is answered "530 User cannot log in."
  diskfull     file writes fail with ENOSPC after 64 KiB
  cut          the connection is closed as soon as a STOR has begun
  stall        the server stops answering once STOR data arrives
  nopasv       PASV is refused with 502 (EPSV still works)
  perm=LETTERS the user gets only these pyftpdlib permission letters
"""
import argparse
import errno
import fnmatch
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", default="webcam")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--mode", default="normal")
    parser.add_argument("--log", default="")
    args = parser.parse_args()

    mode = args.mode
    perm = "elradfmwMT"
    if mode.startswith("perm="):
        perm = mode[len("perm="):]
    log = open(args.log, "a", buffering=1) if args.log else None

    class LimitedFile:
        def __init__(self, inner):
            self.inner = inner
            self.written = 0

        def write(self, data):
            if self.written + len(data) > 64 * 1024:
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
            self.written += len(data)
            return self.inner.write(data)

        def __getattr__(self, name):
            return getattr(self.inner, name)

    class TestFS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if mode_is("diskfull") and "w" in mode:
                return LimitedFile(f)
            return f

        def rename(self, src, dst):
            if mode_is("norepl") and os.path.exists(dst):
                raise OSError(errno.EEXIST, os.strerror(errno.EEXIST))
            return super().rename(src, dst)

    def mode_is(name):
        return mode == name

    class TestDTP(DTPHandler):
        def handle_read(self):
            if mode_is("stall") and self.receive:
                # Blocks the whole server: it reads nothing and answers nothing any more.
                time.sleep(3600)
            return super().handle_read()

        handle_read_event = handle_read

    class TestHandler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if log is not None:
                shown = "PASS ******" if cmd == "PASS" else line
                log.write(shown + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_USER(self, line):
            if mode_is("user230"):
                self.authenticated = True
                self.username = line
                self.fs = self.abstracted_fs(self.authorizer.get_home_dir(args.user), self)
                self.respond("230 Login successful.")
                return
            return super().ftp_USER(line)

        def ftp_PASS(self, line):
            if mode_is("cannotlogin") and line != args.password:
                self.respond("530 User cannot log in.")
                self.username = ""
                return
            return super().ftp_PASS(line)

        def ftp_PASV(self, line):
            if mode_is("nopasv"):
                self.respond("502 Command not implemented.")
                return
            return super().ftp_PASV(line)

        def ftp_NLST(self, path):
            base = os.path.basename(path)
            if mode != "nomask" and any(c in base for c in "*?["):
                folder = os.path.dirname(path)
                try:
                    names = sorted(n for n in self.fs.listdir(folder) if fnmatch.fnmatch(n, base))
                except OSError as err:
                    self.respond("550 %s." % err.strerror)
                    return None
                data = "".join(n + "\r\n" for n in names).encode("utf8")
                self.push_dtp_data(data, cmd="NLST")
                return path
            return super().ftp_NLST(path)

        def ftp_STOR(self, file, mode_="w"):
            result = super().ftp_STOR(file, mode_)
            if mode_is("cut"):
                self.close()
            return result

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm=perm)
    TestHandler.authorizer = authorizer
    TestHandler.abstracted_fs = TestFS
    TestHandler.dtp_handler = TestDTP
    TestHandler.auth_failed_timeout = 0
    TestHandler.banner = "Test server ready."
    TestHandler.passive_ports = None
    TestHandler.permit_foreign_addresses = False

    server = FTPServer(("127.0.0.1", args.port), TestHandler)
    print("PORT %d" % server.address[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        if log is not None:
            log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
