#!/usr/bin/python3
"""Runs an SFTP server program and passes its traffic through, changed in one way:
  --no-extensions        its VERSION reply is cut down to the protocol version alone, so the
                         server offers no extension, as SFTP servers other than OpenSSH's;
  --refuse-posix-rename  every "posix-rename@openssh.com" request is answered with "Permission
                         denied" and never reaches the server, which still offers it.
Usage: sftp_filter.py MODE PROGRAM [ARGUMENT...]"""

import os
import subprocess
import sys
import threading

SSH_FXP_VERSION = 2
SSH_FXP_STATUS = 101
SSH_FXP_EXTENDED = 200
SSH_FX_PERMISSION_DENIED = 3

to_client = threading.Lock()


def read_exactly(fd, count):
    data = b""
    while len(data) < count:
        chunk = os.read(fd, count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_packet(fd):
    header = read_exactly(fd, 4)
    if header is None:
        return None
    return read_exactly(fd, int.from_bytes(header, "big"))


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def send_packet(fd, body):
    write_all(fd, len(body).to_bytes(4, "big") + body)


def string(data):
    return len(data).to_bytes(4, "big") + data


def is_posix_rename(body):
    if len(body) < 9 or body[0] != SSH_FXP_EXTENDED:
        return False
    length = int.from_bytes(body[5:9], "big")
    return body[9:9 + length] == b"posix-rename@openssh.com"


def client_to_server(to_server, server_stdin, refuse_posix_rename):
    try:
        while True:
            body = read_packet(0)
            if body is None:
                break
            if refuse_posix_rename and is_posix_rename(body):
                reply = (bytes([SSH_FXP_STATUS]) + body[1:5] +
                         SSH_FX_PERMISSION_DENIED.to_bytes(4, "big") +
                         string(b"Permission denied") + string(b""))
                with to_client:
                    send_packet(1, reply)
                continue
            send_packet(to_server, body)
    except OSError:
        pass
    server_stdin.close()


def server_to_client(from_server, no_extensions):
    first = True
    while True:
        body = read_packet(from_server)
        if body is None:
            break
        if first and no_extensions and len(body) >= 5 and body[0] == SSH_FXP_VERSION:
            body = body[:5]
        first = False
        with to_client:
            send_packet(1, body)


def main():
    mode, program = sys.argv[1], sys.argv[2:]
    server = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    threading.Thread(target=client_to_server,
                     args=(server.stdin.fileno(), server.stdin,
                           mode == "--refuse-posix-rename"),
                     daemon=True).start()
    server_to_client(server.stdout.fileno(), mode == "--no-extensions")
    server.wait()


if __name__ == "__main__":
    main()
