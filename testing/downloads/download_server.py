#!/usr/bin/python3
"""The test exchange's download host: an FTP server on a loopback address.

Serves a tree (see kdp-download-tree) read-only, takes uploads into a folder
of their own, and writes one journal line per fetch or upload ("RETR NAME",
"STOR NAME") so tests can tell what a client asked for. Faults for tests:
--refuse-login (every log-in fails), --drop NAME (the connection is closed
when NAME is asked for), --stall NAME (the host never answers the fetch of
NAME). The port it listens on goes to --port-file once it listens.

Credentials come from --users-file (lines "user:password"), never from the
command line, so no password shows in a process list.
"""
import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--users-file", required=True)
    parser.add_argument("--upload-folder", required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--refuse-login", action="store_true")
    parser.add_argument("--drop", action="append", default=[])
    parser.add_argument("--stall", action="append", default=[])
    parser.add_argument("--max-seconds", type=float, default=600.0,
                        help="the server ends by itself after this long")
    args = parser.parse_args()
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    root = os.path.realpath(args.root)
    uploads = os.path.realpath(args.upload_folder)
    os.makedirs(uploads, exist_ok=True)

    authorizer = DummyAuthorizer()
    if not args.refuse_login:
        with open(args.users_file) as users:
            for line in users:
                line = line.rstrip("\r\n")
                if not line or line.startswith("#") or ":" not in line:
                    continue
                user, password = line.split(":", 1)
                authorizer.add_user(user, password, root, perm="elrw")

    journal = open(args.journal, "a", buffering=1)
    drops = set(name.upper() for name in args.drop)
    stalls = set(name.upper() for name in args.stall)

    class Handler(FTPHandler):
        # Active transfers only, as the exchange's hosts serve them.
        permit_foreign_addresses = False
        timeout = 60
        auth_failed_timeout = 0.1

        def ftp_RETR(self, file):
            name = os.path.basename(file)
            journal.write("RETR %s\n" % name)
            if name.upper() in drops:
                self.close()
                return
            if name.upper() in stalls:
                return  # no reply at all: the client's wait must end it
            return FTPHandler.ftp_RETR(self, file)

        def ftp_STOR(self, file, mode="w"):
            name = os.path.basename(file)
            journal.write("STOR %s\n" % name)
            # Uploads never land in the served tree.
            return FTPHandler.ftp_STOR(self, os.path.join(uploads, name), mode)

        def ftp_PASV(self, line):
            self.respond("502 Active transfers only.")

        def ftp_EPSV(self, line):
            self.respond("502 Active transfers only.")

    Handler.authorizer = authorizer
    Handler.banner = "test exchange download host ready"
    server = FTPServer((args.address, args.port), Handler)
    port = server.socket.getsockname()[1]
    temp = args.port_file + ".tmp"
    with open(temp, "w") as out:
        out.write("%d\n" % port)
    os.replace(temp, args.port_file)
    # Bounded: the alarm ends the loop even when nobody stops the server.
    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    signal.alarm(max(1, int(args.max_seconds)))
    server.serve_forever(timeout=0.5, blocking=True, handle_exit=True)
    journal.close()


if __name__ == "__main__":
    sys.exit(main())
