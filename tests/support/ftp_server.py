"""A real FTP server on 127.0.0.1 for Tidewell's tests.

Usage: ftp_server.py HOME USER PASSWORD EVENTS
Binds a free port, prints "PORT <n>" on one line to standard output once it accepts
connections, and serves HOME (read and write) to USER. Every connection and the begin and end
of every upload are appended to the file EVENTS, one line each ("CONNECT", "STOR-BEGIN name",
"STOR-END name"). The server ends when its standard input closes or it is killed.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    home, user, password, events_path = sys.argv[1:5]
    events = open(events_path, "a", buffering=1, encoding="utf-8", errors="surrogateescape")

    def log(line):
        events.write(line + "\n")
        events.flush()

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")

    class Handler(FTPHandler):
        def on_connect(self):
            log("CONNECT")

        def ftp_STOR(self, file, mode="w"):
            log("STOR-BEGIN " + os.path.basename(file))
            return super().ftp_STOR(file, mode)

        def on_file_received(self, file):
            log("STOR-END " + os.path.basename(file))

        def on_incomplete_file_received(self, file):
            log("STOR-INCOMPLETE " + os.path.basename(file))

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0  # refuse a wrong login at once
    Handler.banner = "Tidewell test server ready."
    logging.basicConfig(level=logging.CRITICAL)

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 32
    sys.stdout.write("PORT %d\n" % server.socket.getsockname()[1])
    sys.stdout.flush()

    # The server goes away with the test process: its end of the pipe closes then.
    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
