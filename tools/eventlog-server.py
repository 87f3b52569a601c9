#!/usr/bin/env python3
"""A small server of the LogsEvent interface, for tests and demos.

Serves the daily files EventLog<date>.txt of a folder: the list request
(Command=LogsEvent, Password=...) answers Result/Files/Date1..N, the day
request (the same plus Date=...) answers "Result=Ok" and the day's lines.
Prints the port it listens on as its first line of output, then serves until
it is killed.

Switches that make it misbehave on purpose let tests reach every failure a
real server or network can cause.
"""

import argparse
import codecs
import itertools
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

CRLF = b"\r\n"
DAY_OK = b"Result=Ok\r\n"
# Day files are read and converted a block at a time: buffers this small are
# reused instead of freshly mapped, and fresh memory is what made whole-file
# copies slow. They go out in fewer, larger writes.
BLOCK = 16 * 1024
WRITE = 16 * BLOCK


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--folder", default=".", help="folder of EventLog<date>.txt files")
    p.add_argument("--password", default="secret")
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--tls-cert", help="PEM certificate: serve https (read anew per connection)")
    p.add_argument("--tls-key", help="PEM private key for --tls-cert")
    p.add_argument("--record", help="append every request's raw bytes to this file")
    p.add_argument("--chunked", action="store_true", help="answer with chunked transfer coding")
    p.add_argument("--charset", default="utf-8",
                   help="encode answers in this charset and name it in Content-Type")
    p.add_argument("--content-type",
                   help="Content-Type header exactly as given (empty: none at all)")
    p.add_argument("--cookie", help="NAME=VALUE: set it on the first answer, then require it")
    p.add_argument("--cookie-attributes", default="Path=/",
                   help="attributes after NAME=VALUE in Set-Cookie")
    p.add_argument("--status", type=int, help="answer with this status code")
    p.add_argument("--redirect", help="answer 302 with this Location")
    p.add_argument("--close-early", action="store_true",
                   help="promise more body than is sent, then close")
    p.add_argument("--no-answer", action="store_true", help="read the request, never answer")
    p.add_argument("--answer", help="answer every request with this file's bytes as the body")
    p.add_argument("--faults-for",
                   help="apply the fault switches only to day requests for this date")
    return p.parse_args()


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.cookie_issued = False


def read_request(conn):
    """Reads one request head and its Content-Length body; returns raw bytes."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(CRLF)[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or b"0")
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


def header_value(head, wanted):
    for line in head.split(CRLF)[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == wanted:
            return value.strip()
    return None


def day_files(folder):
    names = [n for n in os.listdir(folder)
             if n.startswith("EventLog") and n.endswith(".txt") and len(n) > 12]
    return sorted(names)


# Without a byte order mark: UTF-8 when the bytes are valid UTF-8, else
# Windows-1252 with its five undefined bytes kept as the same code points.
# A full table lets the codec's own loop decode a whole buffer at once.
ANSI = "".join(bytes([b]).decode("cp1252", errors="ignore") or chr(b) for b in range(256))


def ansi_decode(raw):
    return codecs.charmap_decode(raw, "strict", ANSI)[0]


def ansi_to_utf8(raw):
    return ansi_decode(raw).encode("utf-8")


def day_path(folder, date):
    path = os.path.join(folder, "EventLog" + date + ".txt")
    if os.path.sep in date or not os.path.isfile(path):
        return None
    return path


def file_blocks(path, start):
    """Yields the file's bytes from start on, each block in the same buffer."""
    buf = bytearray(BLOCK)
    view = memoryview(buf)
    with open(path, "rb") as f:
        f.seek(start)
        while n := f.readinto(buf):
            yield view[:n]


def valid_utf8(path, start):
    decoder = codecs.getincrementaldecoder("utf-8")()
    try:
        for block in file_blocks(path, start):
            decoder.decode(block)
        decoder.decode(b"", True)
    except UnicodeDecodeError:
        return False
    return True


def read_day(path):
    """The day's text as the viewer's local reader takes it, by its byte order mark."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(codecs.BOM_UTF8):
        return raw[3:].decode("utf-8", errors="replace")
    for mark, codec in ((codecs.BOM_UTF16_LE, "utf-16-le"), (codecs.BOM_UTF16_BE, "utf-16-be")):
        if raw.startswith(mark):
            # Whole code units only: the reader drops an odd last byte.
            return raw[2:len(raw) - len(raw) % 2].decode(codec, errors="replace")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return ansi_decode(raw)


class Stream:
    """An answer body sent block by block: a whole day file never sits in memory."""

    def __init__(self, length, blocks):
        self.length = length
        self.blocks = blocks  # makes a fresh iterator of bytes-like blocks

    def __len__(self):
        return self.length

    def join(self):
        return b"".join(bytes(b) for b in self.blocks())

    def send(self, conn):
        buf = bytearray(WRITE)
        view = memoryview(buf)
        n = 0
        for block in self.blocks():
            if n + len(block) > WRITE:
                conn.sendall(view[:n])
                n = 0
            buf[n:n + len(block)] = block
            n += len(block)
        conn.sendall(view[:n])


def utf8_day(path):
    """The day's answer in UTF-8 as a Stream; None where it takes the whole text."""
    with open(path, "rb") as f:
        head = f.read(3)
    if head.startswith((b"\xff\xfe", b"\xfe\xff")):
        return None
    start = 3 if head == codecs.BOM_UTF8 else 0
    if valid_utf8(path, start):
        # Decoding and encoding back would give the same bytes.
        size = os.path.getsize(path) - start
        return Stream(len(DAY_OK) + size,
                      lambda: itertools.chain([DAY_OK], file_blocks(path, start)))
    if start:
        return None  # invalid after a byte order mark: replacement characters
    # Windows-1252: converted twice, once to learn the length, to keep memory flat.
    size = sum(len(ansi_to_utf8(b)) for b in file_blocks(path, 0))
    return Stream(len(DAY_OK) + size,
                  lambda: itertools.chain([DAY_OK], map(ansi_to_utf8, file_blocks(path, 0))))


# Windows-1252 leaves five bytes undefined; encoding to it replaces them.
UNDEFINED_AS_CP1252 = bytes.maketrans(bytes([0x81, 0x8D, 0x8F, 0x90, 0x9D]), b"?????")


def reads_as_ansi(path):
    """Whether read_day takes the file's bytes as they are: not UTF-8, or only ASCII."""
    return (not valid_utf8(path, 0)
            or all(bytes(block).isascii() for block in file_blocks(path, 0)))


def cp1252_day(path):
    """The day's answer in Windows-1252 as a Stream where that is the file's own bytes; None otherwise."""
    with open(path, "rb") as f:
        head = f.read(3)
    if head.startswith((codecs.BOM_UTF8, b"\xff\xfe", b"\xfe\xff")) or not reads_as_ansi(path):
        return None
    return Stream(len(DAY_OK) + os.path.getsize(path),
                  lambda: itertools.chain([DAY_OK], (bytes(b).translate(UNDEFINED_AS_CP1252)
                                                     for b in file_blocks(path, 0))))


def lines_text(pairs):
    return "".join(name + "=" + value + "\r\n" for name, value in pairs)


def answer(state, fields):
    """The answer's body: bytes, or a Stream for a day file sent as it is or in UTF-8."""
    args = state.args

    def encoded(text):
        return text.encode(args.charset, errors="replace")

    if fields.get("Command") != "LogsEvent":
        return encoded(lines_text([("Result", "Error"), ("Error", "Unknown command")]))
    if fields.get("Password") != args.password:
        return encoded(lines_text([("Result", "Error"), ("Error", "Invalid API password")]))
    if "Date" not in fields:
        days = day_files(args.folder)
        pairs = [("Result", "Ok"), ("Files", str(len(days)))]
        pairs += [("Date%d" % (i + 1), name[8:-4]) for i, name in enumerate(days)]
        return encoded(lines_text(pairs))
    path = day_path(args.folder, fields["Date"])
    if path is None:
        return encoded(lines_text([("Result", "Error"),
                                   ("Error", "No event log for " + fields["Date"])]))
    charset = codecs.lookup(args.charset).name
    if charset == "utf-8":
        stream = utf8_day(path)
        if stream is not None:
            return stream
    if charset == "cp1252":
        day = cp1252_day(path)
        if day is not None:
            return day
    # Encoded as one text: a charset like UTF-16 puts one byte order mark in front.
    return encoded("Result=Ok\r\n" + read_day(path))


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        state = self.server.state
        args = state.args
        conn = self.request
        if args.tls_cert:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.minimum_version = ssl.TLSVersion.TLSv1_2
            ctx.load_cert_chain(args.tls_cert, args.tls_key)
            try:
                conn = ctx.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                return  # a client that refused the certificate, or a probe
        try:
            raw = read_request(conn)
        except (ssl.SSLError, OSError):
            return
        if not raw:
            return  # connected and went away without a request (a probe)
        if args.record:
            with state.lock, open(args.record, "ab") as f:
                f.write(raw)
        head, _, body = raw.partition(b"\r\n\r\n")
        fields = dict(urllib.parse.parse_qsl(body.decode("ascii", errors="replace"),
                                             keep_blank_values=True))
        faulty = args.faults_for is None or fields.get("Date") == args.faults_for

        if faulty and args.no_answer:
            try:
                while conn.recv(4096):
                    pass
            except OSError:
                pass
            return

        extra = []
        payload = None
        if args.cookie:
            sent = header_value(head, b"cookie") or b""
            has = args.cookie.encode() in [c.strip() for c in sent.split(b";")]
            with state.lock:
                first = not state.cookie_issued
                state.cookie_issued = True
            if not has:
                if first:
                    extra.append(("Set-Cookie", args.cookie + "; " + args.cookie_attributes))
                else:
                    text = lines_text([("Result", "Error"), ("Error", "No session cookie")])
                    payload = text.encode(args.charset, errors="replace")
        if args.answer:
            with open(args.answer, "rb") as f:
                payload = f.read()
        elif payload is None:
            payload = answer(state, fields)

        status, reason = 200, "OK"
        if faulty and args.status:
            status, reason = args.status, "Status"
        if faulty and args.redirect:
            status, reason = 302, "Found"
            extra.append(("Location", args.redirect))

        if args.content_type is None:
            extra.append(("Content-Type", "text/plain; charset=" + args.charset))
        elif args.content_type:
            extra.append(("Content-Type", args.content_type))

        chunked = args.chunked and not (faulty and args.close_early)
        out = [("HTTP/1.1 " if chunked else "HTTP/1.0 ") + "%d %s" % (status, reason)]
        if chunked:
            extra.append(("Transfer-Encoding", "chunked"))
        elif faulty and args.close_early:
            extra.append(("Content-Length", str(len(payload) + 100)))
        else:
            extra.append(("Content-Length", str(len(payload))))
        extra.append(("Connection", "close"))
        out += ["%s: %s" % pair for pair in extra]
        data = ("\r\n".join(out) + "\r\n\r\n").encode("latin-1")
        if chunked:
            if isinstance(payload, Stream):
                payload = payload.join()
            parts = [data]
            for i in range(0, len(payload), 7):
                part = payload[i:i + 7]
                parts.append(b"%x\r\n%s\r\n" % (len(part), part))
            parts.append(b"0\r\n\r\n")
            data = b"".join(parts)
        elif not isinstance(payload, Stream):
            data += payload
        try:
            conn.sendall(data)
            if isinstance(payload, Stream) and not chunked:
                payload.send(conn)
        except (ssl.SSLError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    args = parse_args()
    if bool(args.tls_cert) != bool(args.tls_key):
        sys.exit("--tls-cert and --tls-key go together")
    family = socket.AF_INET6 if ":" in args.bind else socket.AF_INET
    Server.address_family = family
    server = Server((args.bind, args.port), Handler)
    server.state = State(args)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
