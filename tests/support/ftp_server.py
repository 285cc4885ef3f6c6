"""A real FTP server on 127.0.0.1 for Tidewell's tests.

Usage: ftp_server.py HOME USER PASSWORD EVENTS [OPTION...]
Binds a free port, prints "PORT <n>" on one line to standard output once it accepts
connections, and serves HOME (read and write) to USER. Every connection and the begin and end
of every upload are appended to the file EVENTS, one line each ("CONNECT", "STOR-BEGIN name",
"STOR-END name", "STOR-INCOMPLETE name"). The server ends when its standard input closes or it
is killed.

Options make the server behave as some real servers do, or fail on purpose:
  --abort-stor-after N         close the data connection of every upload after N bytes
                               (the upload stays incomplete; the reply is 426)
  --refuse-rename-over-existing  refuse RNTO onto a name that exists (550)
  --refuse-rename              refuse every RNTO (550)
  --refuse-rename-from TEXT    refuse RNTO when the RNFR name contains TEXT (550)
  --no-size                    answer SIZE with 502, as servers without the command do
  --active refuse              answer PORT and EPRT with 502
  --active fail                accept PORT and EPRT, then answer the transfer with 425
  --active ignore              accept PORT and EPRT, announce the transfer (150) and never
                               open the data connection
  --stor-reply REPLY           answer every STOR with REPLY (e.g. "552 Quota exceeded.")
  --echo-password              a refused login's reply repeats the password it was given
  --tls explicit               FTP over TLS after AUTH TLS (needs --certificate; python3-openssl)
  --tls implicit               FTP inside TLS from the first byte (needs --certificate)
  --certificate PEM            the server's certificate and private key in one PEM file
  --throttle BYTES             receive every upload at no more than BYTES a second
  --log-commands               log the name of every command received ("COMMAND USER"), never
                               its argument
  --max-logins-per-address N   refuse a connection (421) while N from the same address are open
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("home")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("events")
    parser.add_argument("--abort-stor-after", type=int, default=None)
    parser.add_argument("--refuse-rename-over-existing", action="store_true")
    parser.add_argument("--refuse-rename", action="store_true")
    parser.add_argument("--refuse-rename-from", default=None)
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--active", choices=["refuse", "fail", "ignore"], default=None)
    parser.add_argument("--stor-reply", default=None)
    parser.add_argument("--echo-password", action="store_true")
    parser.add_argument("--tls", choices=["explicit", "implicit"], default=None)
    parser.add_argument("--certificate", default=None)
    parser.add_argument("--log-commands", action="store_true")
    parser.add_argument("--throttle", type=int, default=None)
    parser.add_argument("--max-logins-per-address", type=int, default=0)
    return parser.parse_args()


def main():
    options = parse_arguments()
    events = open(options.events, "a", buffering=1, encoding="utf-8",
                  errors="surrogateescape")

    def log(line):
        events.write(line + "\n")
        events.flush()

    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, options.password, options.home, perm="elradfmwMT")

    class AbortingDTPHandler(DTPHandler):
        """Closes an upload's data connection once it has received the given bytes."""

        def handle_read(self):
            super().handle_read()
            if (self.receive and not self._closed
                    and self.tot_bytes_received >= options.abort_stor_after):
                self._resp = ("426 Data connection closed; transfer aborted.", logging.info)
                self.close()

        handle_read_event = handle_read

    base_handler = FTPHandler
    data_handler = None
    if options.tls is not None:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        base_handler = TLS_FTPHandler

        class TlsDataHandler(TLS_DTPHandler):
            """Takes part in a TLS handshake that the client starts as soon as a passive data
            connection is open, before the transfer command: the library's handler would take
            the early ClientHello for a closed connection."""

            def readable(self):
                if self._ssl_accepting:
                    return True
                return super().readable()

        data_handler = TlsDataHandler

    class Handler(base_handler):
        # Whether the client asked for active mode that is only pretended (--active).
        pretended_active = False

        def handle(self):
            if options.tls == "implicit":
                # TLS starts before the greeting, as on port 990.
                self.secure_connection(self.ssl_context)
            super().handle()

        def on_connect(self):
            log("CONNECT")

        def pre_process_command(self, line, cmd, arg):
            if options.log_commands:
                log("COMMAND " + cmd)
            return super().pre_process_command(line, cmd, arg)

        def ftp_STOR(self, file, mode="w"):
            log("STOR-BEGIN " + os.path.basename(file))
            if options.stor_reply is not None:
                self.respond(options.stor_reply)
                return None
            if self.pretended_active:
                self.pretended_active = False
                if options.active == "fail":
                    self.respond("425 Can't open data connection.")
                else:
                    self.respond("150 File status okay. About to open data connection.")
                return None
            return super().ftp_STOR(file, mode)

        def on_file_received(self, file):
            log("STOR-END " + os.path.basename(file))

        def on_incomplete_file_received(self, file):
            log("STOR-INCOMPLETE " + os.path.basename(file))

        def ftp_RNTO(self, path):
            if self._rnfr and options.refuse_rename:
                self._rnfr = None
                self.respond("550 Renaming is not allowed.")
                return None
            if (self._rnfr and options.refuse_rename_from is not None
                    and options.refuse_rename_from in os.path.basename(self._rnfr)):
                self._rnfr = None
                self.respond("550 Cannot rename this file.")
                return None
            if (self._rnfr and options.refuse_rename_over_existing
                    and self.fs.lexists(path)):
                self._rnfr = None
                self.respond("550 Cannot rename over an existing file.")
                return None
            return super().ftp_RNTO(path)

        def ftp_SIZE(self, path):
            if options.no_size:
                self.respond("502 Command not implemented.")
                return None
            return super().ftp_SIZE(path)

        def pretend_active(self, line, real):
            if options.active == "refuse":
                self.respond("502 Active mode is not allowed; use passive mode.")
            elif options.active in ("fail", "ignore"):
                self.pretended_active = True
                self.respond("200 Active data connection established.")
            else:
                real(line)

        def ftp_PORT(self, line):
            self.pretend_active(line, super().ftp_PORT)

        def ftp_EPRT(self, line):
            self.pretend_active(line, super().ftp_EPRT)

        def ftp_PASV(self, line):
            self.pretended_active = False
            return super().ftp_PASV(line)

        def ftp_EPSV(self, line):
            self.pretended_active = False
            return super().ftp_EPSV(line)

        def handle_auth_failed(self, msg, password):
            if options.echo_password:
                self.respond("530 Login incorrect for password %s." % password)
                return
            super().handle_auth_failed(msg, password)

    if options.abort_stor_after is not None:
        Handler.dtp_handler = AbortingDTPHandler
    elif options.throttle is not None:
        class SlowDTPHandler(ThrottledDTPHandler):
            read_limit = options.throttle

        Handler.dtp_handler = SlowDTPHandler
    elif data_handler is not None:
        Handler.dtp_handler = data_handler
    if options.tls is not None:
        from OpenSSL import SSL
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.use_certificate_chain_file(options.certificate)
        context.use_privatekey_file(options.certificate)
        # Clients resume the control connection's TLS session on data connections, as
        # servers that demand it expect; resuming needs a session id context.
        context.set_session_id(b"tidewell-test")
        Handler.ssl_context = context
        if options.tls == "implicit":
            # The client never sends AUTH on an implicit connection; PBSZ and PROT still come.
            Handler.tls_control_required = True
    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0  # refuse a wrong login at once
    Handler.banner = "Tidewell test server ready."
    logging.basicConfig(level=logging.CRITICAL)

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 32
    server.max_cons_per_ip = options.max_logins_per_address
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
