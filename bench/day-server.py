#!/usr/bin/env python3
"""The least a LogsEvent server can do, for the remote load benchmark.

Holds every EventLog<date>.txt of a folder in memory and answers each day
with "Result=Ok" and the file's bytes as they are, so the server costs as
little as possible beside the client it measures. One connection at a time,
closed after each answer. Prints the port once it listens.
"""
import argparse
import os
import re
import socket
import sys
import urllib.parse

NAME = re.compile(r"EventLog(.+)\.txt$")


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--folder", required=True)
    p.add_argument("--password", default="bench")
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--charset", default="windows-1252",
                   help="named in Content-Type; the bytes are sent unchanged")
    p.add_argument("--no-length", action="store_true",
                   help="no Content-Length: the body ends where the connection does")
    return p.parse_args()


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        more = conn.recv(65536)
        if not more:
            return None
        data += more
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or 0)
    while len(body) < length:
        more = conn.recv(65536)
        if not more:
            break
        body += more
    return dict(urllib.parse.parse_qsl(body.decode("ascii", "replace"), keep_blank_values=True))


def main():
    args = parse_args()
    days = {}
    for name in sorted(os.listdir(args.folder)):
        m = NAME.match(name)
        if m:
            with open(os.path.join(args.folder, name), "rb") as f:
                days[m.group(1)] = f.read()
    listing = ["Result=Ok", "Files=%d" % len(days)]
    listing += ["Date%d=%s" % (i + 1, d) for i, d in enumerate(days)]
    listing = ("\r\n".join(listing) + "\r\n").encode("ascii")

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(16)
    print(server.getsockname()[1], flush=True)

    content_type = ("text/plain; charset=" + args.charset).encode("ascii")
    while True:
        conn, _ = server.accept()
        try:
            fields = read_request(conn)
            if fields is None:
                continue
            if fields.get("Password") != args.password:
                parts = [b"Result=Error\r\nError=Invalid API password\r\n"]
            elif "Date" in fields:
                day = days.get(fields["Date"])
                parts = ([b"Result=Ok\r\n", memoryview(day)] if day is not None else
                         [b"Result=Error\r\nError=No event log for %s\r\n"
                          % fields["Date"].encode("ascii", "replace")])
            else:
                parts = [listing]
            head = b"HTTP/1.0 200 OK\r\nContent-Type: " + content_type + b"\r\n"
            if not args.no_length:
                head += b"Content-Length: %d\r\n" % sum(len(p) for p in parts)
            conn.sendall(head + b"\r\n" + bytes(parts[0]))
            for part in parts[1:]:
                conn.sendall(part)
            conn.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
