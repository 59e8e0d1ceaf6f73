#!/usr/bin/python3
"""The local HTTP and HTTPS server the transfer tests talk to. Python's standard library,
and the system's mutagen (python3-mutagen) for the store's audio tracks (under another
Python it starts again under /usr/bin/python3). It listens on 127.0.0.1 alone and never reaches outside this machine.

Usage:
    ov_test_server.py --state FILE --root FOLDER [--cert-folder FOLDER] [--parent PID]
                      [--lifetime SECONDS] [--media FOLDER] [--ports HTTP,HTTPS,UNTRUSTED]
                      [--access-log FILE]

It writes the files it serves into --root, listens on ports the system picks (so that
runs from several work trees never collide) and, once it accepts connections, writes
--state: one "NAME=VALUE" line each for OV_TEST_HTTP_PORT, OV_TEST_HTTPS_PORT (a
certificate of the test authority) and OV_TEST_HTTPS_UNTRUSTED_PORT (a certificate of an
authority nobody trusts), and OV_TEST_SERVER_PID. It stops by itself after --lifetime
seconds (default 3600), as soon as the --parent process is gone, or on SIGTERM. --ports
asks for the ports of an earlier run (a server started again where its clients expect it);
--access-log appends one line per request: "METHOD PATH RANGE" (RANGE the Range header,
or "-").

Paths (NAME is a file of the manifest, /manifest lists "name size sha256" per line):
    /files/NAME         the file, with Range (206, 416), If-Range, If-Modified-Since and
                        If-None-Match (304), ETag, Last-Modified; HEAD too;
                        ?drop_after=N ends the connection after N bytes of the body
    /norange/NAME       the file with 200 and the whole body whatever Range or a condition
                        (If-Modified-Since, If-None-Match) asks; ETag, Last-Modified
    /gzip/NAME          Content-Encoding: gzip; /deflate/NAME zlib-wrapped deflate;
                        /rawdeflate/NAME raw deflate announced as deflate; ?validators=1
                        adds ETag and Last-Modified, ?corrupt=1 spoils the stream's end
    /chunked/NAME       Transfer-Encoding: chunked; /chunked-drop/NAME sends every chunk
                        but the last and then closes the connection
    /truncated/NAME     Content-Length of the whole file, half of it, then closes
    /redirect/N/REST    302 to /redirect/N-1/REST, at 0 to /REST; /redirect-loop loops;
                        /redirect-to?url=U sends 302 to U
    /echo               any method: "METHOD PATH" line, the request header lines, an
                        empty line, then the request body (Content-Type text/plain)
    /status/CODE        that status with a short body
    /drip/BYTES?chunk=N&delay=MS   BYTES bytes (Content-Length known), N every MS ms
    /delay?ms=MS        waits MS ms, then answers "late"
    /hang               announces 1000 bytes, sends 10 and waits (at most 60 s)
    /changing/TOKEN     100000 bytes that change with every GET of TOKEN (new ETag each
                        time); If-Range with an old ETag gets the whole new body
    /bytes/N            N bytes of a repeated pseudo-random block, made on the fly
    /form               any method: the body parsed as the form its Content-Type names,
                        multipart/form-data by Python's email parser, URL-encoded text by
                        urllib.parse; one line per field: "field NAME VALUE FILENAME TYPE"
                        (each the hex of its bytes, "~" when empty or absent), lines
                        "defect TEXT" for what the parser found wrong, "nul N" (the body's
                        zero bytes) and "length N"
    /typed?type=T&body=B&pad=N   the body B (then N blanks) with Content-Type T, or with
                        no Content-Type at all when type is missing
    /picture/WxH.png    an RGB PNG picture W by H pixels (each 1 to 2000)
    /changing-version/TOKEN/N   version N of /changing/TOKEN, changing nothing
    /weak/TOKEN?chunk=N&delay=MS   /changing/TOKEN under the weak entity tag W/"TOKEN"
                        (the same for every version), dripped N bytes every MS ms
                        (default: at once); a range conditional on that weak tag is
                        answered from the new version, as a server that takes the weak
                        tag for a strong one would: a client that resumes under it splices
                        two versions
    /link/N             video/x-ms-asf whose body is the address of /link/N+1 (a chain of
                        links without end)
    /icy/PATH?metaint=N&titles=A|B&long=1&raw=1
                        an internet radio stream of the ICY kind: the file PATH below
                        --media (the build's fixtures) with a metadata block after every
                        N audio bytes (default 8192); the first block is empty, block 2k+1
                        brings title k+1 ("StreamTitle='...';StreamUrl='';"), with long=1
                        the first title is 300 bytes long. Headers icy-name and icy-metaint,
                        no length, the connection closes at the end; with raw=1 the ICY
                        header lines stand at the start of the body instead
    /store/..., /store-files/..., /releases/...   the store's web service and the release
                        channels (ov_test_store.py says how)
"""

import argparse
import email.parser
import email.policy
import email.utils
import gzip
import hashlib
import http.server
import os
import random
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

import ov_test_store

LAST_MODIFIED = "Wed, 01 Nov 2023 10:00:00 GMT"
LAST_MODIFIED_TIME = email.utils.parsedate_to_datetime(LAST_MODIFIED).timestamp()
HANG_SECONDS = 60
CHANGING_SIZE = 100000

FILES = {}  # name -> bytes
MEDIA = None  # the folder /icy/ serves from
CODED = {}  # (coding, name) -> bytes
CHANGING = {}  # token -> version
CHANGING_LOCK = threading.Lock()
ACCESS_LOG = None  # the file --access-log names
ACCESS_LOCK = threading.Lock()
BLOCK = random.Random(7).randbytes(1 << 20)
DOUBLE_BLOCK = BLOCK + BLOCK  # any block-long slice of the repeated block, without a seam


def make_files(root):
    rng = random.Random(2616)
    text = b"".join(b"%06d the quick brown fox jumps over the lazy dog\n" % i for i in range(8000))
    files = {
        "empty.bin": b"",
        "one.bin": b"\x5a",
        "small.bin": rng.randbytes(1000),
        "chunk.bin": rng.randbytes(65536),
        "chunk1.bin": rng.randbytes(65537),
        "medium.bin": rng.randbytes((1 << 20) + 7),
        "large.bin": rng.randbytes((8 << 20) + 3),
        "text.txt": text,
    }
    os.makedirs(root, exist_ok=True)
    lines = []
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
        lines.append("%s %d %s\n" % (name, len(data), hashlib.sha256(data).hexdigest()))
        FILES[name] = data
        CODED[("gzip", name)] = gzip.compress(data, mtime=0)
        CODED[("deflate", name)] = zlib.compress(data)
        raw = zlib.compressobj(6, zlib.DEFLATED, -15)
        CODED[("rawdeflate", name)] = raw.compress(data) + raw.flush()
    FILES["manifest"] = "".join(lines).encode()


def etag_of(name):
    return '"%s"' % hashlib.sha256(FILES[name]).hexdigest()[:16]


def changing_body(token, version):
    seed = int.from_bytes(hashlib.sha256(("%s/%d" % (token, version)).encode()).digest()[:8], "little")
    return random.Random(seed).randbytes(CHANGING_SIZE)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OVTestServer/1.0"

    def log_message(self, format, *args):  # the test output stays clean
        pass

    # ---- plumbing ----
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            return self.rfile.read(length)
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return b""

    def send_body(self, status, body, content_type="application/octet-stream", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def close_after(self):
        self.close_connection = True
        self.send_header("Connection", "close")

    def drop(self):
        """Ends the connection at once, without a proper end of the body."""
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def is_tls(self):
        return isinstance(self.connection, ssl.SSLSocket)

    def start_answer(self, status, length, headers, content_type="application/octet-stream"):
        """The status line and headers of an answer whose length body bytes follow."""
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        for header in headers:
            self.send_header(*header)
        self.end_headers()

    @staticmethod
    def range_headers(status, start, end, size, etag):
        """The validator headers of a file's answer, with its Content-Range when partial."""
        headers = [("ETag", etag), ("Accept-Ranges", "bytes")]
        if status == 206:
            headers.append(("Content-Range", "bytes %d-%d/%d" % (start, end, size)))
        return headers

    def send_file_bytes(self, data, bytes_per_second=0):
        """Bytes made on the fly, served as a file is: ETag, Range and If-Range; at most
        bytes_per_second when it is given."""
        etag = '"%s"' % hashlib.sha256(data).hexdigest()[:16]
        validators = [("ETag", etag), ("Accept-Ranges", "bytes")]
        start, end = self.requested_range(len(data), etag)
        if start is None:
            status, body, headers = 200, data, validators
        elif start >= len(data):
            status, body, headers = 416, b"", validators + [("Content-Range", "bytes */%d" % len(data))]
        else:
            status, body = 206, data[start:end + 1]
            headers = validators + [("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))]
        if not bytes_per_second or self.command == "HEAD":
            self.send_body(status, body, "application/octet-stream", headers)
            return
        self.start_answer(status, len(body), headers)
        step = max(1, bytes_per_second // 10)
        for at in range(0, len(body), step):
            self.wfile.write(body[at:at + step])
            self.wfile.flush()
            time.sleep(0.1)

    def send_pattern_bytes(self, size, name):
        """size bytes of the repeated block, begun at a place of name's own, served as a file
        is (ETag, Range, If-Range) without ever being held whole: the payloads of the
        benchmarks, made as they are sent."""
        shift = int.from_bytes(hashlib.sha256(name.encode("utf-8")).digest()[:4], "little") % len(BLOCK)
        etag = '"pattern-%d-%d"' % (size, shift)
        start, end = self.requested_range(size, etag)
        status = 200
        if start is None:
            start, end = 0, size - 1
        elif start >= size:
            self.send_body(416, b"", "application/octet-stream", [("ETag", etag), ("Content-Range", "bytes */%d" % size)])
            return
        else:
            status = 206
        self.start_answer(status, end + 1 - start, self.range_headers(status, start, end, size, etag))
        if self.command == "HEAD":
            return
        view = memoryview(DOUBLE_BLOCK)
        at = start
        while at <= end:
            offset = (at + shift) % len(BLOCK)
            piece = view[offset:offset + min(end + 1 - at, len(BLOCK))]
            self.wfile.write(piece)
            at += len(piece)

    def file_name(self, prefix):
        name = urllib.parse.unquote(self.path_only[len(prefix):])
        if name not in FILES:
            self.send_body(404, b"no such file\n", "text/plain")
            return None
        return name

    # ---- dispatch ----
    def handle_any(self):
        parsed = urllib.parse.urlsplit(self.path)
        self.path_only = parsed.path
        self.query = urllib.parse.parse_qs(parsed.query)
        if ACCESS_LOG:
            with ACCESS_LOCK, open(ACCESS_LOG, "a", encoding="utf-8") as log:
                log.write("%s %s %s\n" % (self.command, self.path_only, self.headers.get("Range") or "-"))
        routes = [
            ("/files/", self.serve_file),
            ("/norange/", self.serve_no_range),
            ("/gzip/", lambda: self.serve_coded("gzip")),
            ("/deflate/", lambda: self.serve_coded("deflate")),
            ("/rawdeflate/", lambda: self.serve_coded("rawdeflate")),
            ("/chunked/", lambda: self.serve_chunked(False)),
            ("/chunked-drop/", lambda: self.serve_chunked(True)),
            ("/truncated/", self.serve_truncated),
            ("/redirect/", self.serve_redirect),
            ("/redirect-loop", lambda: self.redirect("/redirect-loop")),
            ("/redirect-to", lambda: self.redirect(self.query.get("url", ["/"])[0])),
            ("/echo", self.serve_echo),
            ("/status/", self.serve_status),
            ("/drip/", self.serve_drip),
            ("/delay", self.serve_delay),
            ("/hang", self.serve_hang),
            ("/changing/", self.serve_changing),
            ("/changing-version/", self.serve_changing_version),
            ("/weak/", self.serve_weak),
            ("/link/", self.serve_link),
            ("/bytes/", self.serve_bytes),
            ("/icy/", self.serve_icy),
            ("/form", self.serve_form),
            ("/typed", self.serve_typed),
            ("/picture/", self.serve_picture),
            ("/manifest", lambda: self.send_body(200, FILES["manifest"], "text/plain")),
            ("/store/", lambda: ov_test_store.handle(self)),
            ("/store-files/", lambda: ov_test_store.handle(self)),
            ("/releases/", lambda: ov_test_store.handle(self)),
        ]
        for prefix, route in routes:
            if self.path_only.startswith(prefix):
                if prefix not in ("/echo", "/form"):
                    self.read_body()  # a request body the route ignores is still taken off the line
                route()
                return
        self.send_body(404, b"not found\n", "text/plain")

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_OPTIONS = handle_any

    # ---- routes ----
    def serve_file(self):
        name = self.file_name("/files/")
        if name is None:
            return
        data = FILES[name]
        etag = etag_of(name)
        validators = [("ETag", etag), ("Last-Modified", LAST_MODIFIED), ("Accept-Ranges", "bytes")]
        content_type = "text/plain" if name.endswith(".txt") else "application/octet-stream"
        if self.not_modified(etag):
            self.send_response(304)
            for header in validators:
                self.send_header(*header)
            self.end_headers()
            return
        start, end = self.requested_range(len(data), etag)
        if start is None:
            status, body, headers = 200, data, validators
        elif start >= len(data):
            status, body, headers = 416, b"", validators + [("Content-Range", "bytes */%d" % len(data))]
        else:
            status, body = 206, data[start:end + 1]
            headers = validators + [("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))]
        drop_after = self.query.get("drop_after")
        if drop_after and self.command != "HEAD":
            # The whole answer announced, only its start sent: a connection that breaks.
            self.start_answer(status, len(body), headers, content_type)
            self.wfile.write(body[:int(drop_after[0])])
            self.drop()
            return
        self.send_body(status, body, content_type, headers)

    def not_modified(self, etag):
        if self.headers.get("If-None-Match"):
            return etag in [tag.strip() for tag in self.headers["If-None-Match"].split(",")]
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return email.utils.parsedate_to_datetime(since).timestamp() >= LAST_MODIFIED_TIME
            except (TypeError, ValueError):
                return False
        return False

    def requested_range(self, size, etag):
        """(start, end) of a "bytes=N-" or "bytes=N-M" range to honour, else (None, None)."""
        value = self.headers.get("Range")
        if not value or not value.startswith("bytes=") or "," in value:
            return None, None
        condition = self.headers.get("If-Range")
        if condition and condition != etag and condition != LAST_MODIFIED:
            return None, None
        first, _, last = value[6:].partition("-")
        try:
            start = int(first)
            end = int(last) if last else size - 1
        except ValueError:
            return None, None
        return start, min(end, size - 1)

    def serve_no_range(self):
        name = self.file_name("/norange/")
        if name is not None:
            self.send_body(200, FILES[name], "application/octet-stream",
                           [("ETag", etag_of(name)), ("Last-Modified", LAST_MODIFIED)])

    def serve_coded(self, coding):
        name = self.file_name("/%s/" % coding)
        if name is not None:
            announced = "gzip" if coding == "gzip" else "deflate"
            body = CODED[(coding, name)]
            headers = [("Content-Encoding", announced), ("Vary", "Accept-Encoding")]
            if "validators" in self.query:
                headers += [("ETag", '"%s-%s"' % (coding, hashlib.sha256(body).hexdigest()[:16])),
                            ("Last-Modified", LAST_MODIFIED)]
            if "corrupt" in self.query:
                # The stream's own check at its end fails (the last four bytes count the
                # decoded length in gzip, the checksum in zlib).
                body = body[:-4] + bytes(b ^ 0xFF for b in body[-4:])
            self.send_body(200, body, "application/octet-stream", headers)

    def serve_chunked(self, drop):
        name = self.file_name("/chunked-drop/" if drop else "/chunked/")
        if name is None:
            return
        data = FILES[name]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        if drop:
            self.close_after()
        self.end_headers()
        if self.command == "HEAD":
            return
        sizes = [1000, 7, 65536, 1, 30000]
        chunks = []
        at = 0
        while at < len(data):
            size = sizes[len(chunks) % len(sizes)]
            chunks.append(data[at:at + size])
            at += size
        if drop:
            chunks = chunks[:-1]
        for chunk in chunks:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        if drop:
            self.drop()
        else:
            self.wfile.write(b"0\r\n\r\n")

    def serve_truncated(self):
        name = self.file_name("/truncated/")
        if name is None:
            return
        data = FILES[name]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.close_after()
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data[:len(data) // 2])
            self.drop()

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def serve_redirect(self):
        count, _, rest = self.path[len("/redirect/"):].partition("/")
        try:
            count = int(count)
        except ValueError:
            self.send_body(400, b"bad count\n", "text/plain")
            return
        self.redirect("/" + rest if count <= 0 else "/redirect/%d/%s" % (count - 1, rest))

    def serve_echo(self):
        body = self.read_body()
        lines = ["%s %s" % (self.command, self.path)]
        lines += ["%s: %s" % (name, value) for name, value in self.headers.items()]
        text = ("\n".join(lines) + "\n\n").encode("utf-8", "surrogateescape") + body
        self.send_body(200, text, "text/plain",
                       [("X-Echo-Body-Length", str(len(body))),
                        ("X-Echo-Body-SHA256", hashlib.sha256(body).hexdigest())])

    def serve_status(self):
        try:
            code = int(self.path_only[len("/status/"):])
        except ValueError:
            code = 400
        if code in (204, 304):
            self.send_response(code)
            self.end_headers()
            return
        self.send_body(code, b"status %d body\n" % code, "text/plain")

    def serve_drip(self):
        try:
            total = int(self.path_only[len("/drip/"):])
            chunk = int(self.query.get("chunk", ["1000"])[0])
            delay = int(self.query.get("delay", ["100"])[0]) / 1000.0
        except ValueError:
            self.send_body(400, b"bad drip\n", "text/plain")
            return
        data = (BLOCK * (total // len(BLOCK) + 1))[:total]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total))
        self.end_headers()
        if self.command == "HEAD":
            return
        for at in range(0, total, chunk):
            self.wfile.write(data[at:at + chunk])
            self.wfile.flush()
            time.sleep(delay)

    def serve_delay(self):
        time.sleep(min(int(self.query.get("ms", ["1000"])[0]), 60000) / 1000.0)
        self.send_body(200, b"late", "text/plain")

    def serve_hang(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", "1000")
        self.close_after()
        self.end_headers()
        self.wfile.write(b"0123456789")
        self.wfile.flush()
        # Waits until the client goes away or the time is up; reading sees the close.
        self.connection.settimeout(HANG_SECONDS)
        try:
            self.connection.recv(1)
        except OSError:
            pass
        self.drop()

    def next_changing_version(self, token):
        """The version of /changing/TOKEN this request gets: every GET makes a new one."""
        with CHANGING_LOCK:
            version = CHANGING.get(token, 0)
            if self.command == "GET":
                version += 1
                CHANGING[token] = version
        return version

    def serve_changing(self):
        token = self.path_only[len("/changing/"):]
        version = self.next_changing_version(token)
        data = changing_body(token, version)
        etag = '"%s-v%d"' % (token, version)
        validators = [("ETag", etag), ("Accept-Ranges", "bytes")]
        start, end = self.requested_range(len(data), etag)
        if start is None or start >= len(data):
            self.send_body(200, data, "application/octet-stream", validators)
        else:
            self.send_body(206, data[start:end + 1], "application/octet-stream",
                           validators + [("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))])

    def serve_weak(self):
        token = self.path_only[len("/weak/"):]
        try:
            chunk = int(self.query.get("chunk", [str(CHANGING_SIZE)])[0])
            delay = int(self.query.get("delay", ["0"])[0]) / 1000.0
        except ValueError:
            self.send_body(400, b"bad weak request\n", "text/plain")
            return
        data = changing_body(token, self.next_changing_version(token))
        etag = 'W/"%s"' % token
        start, end = self.requested_range(len(data), etag)
        if start is None or start >= len(data):
            status, start, end = 200, 0, len(data) - 1
        else:
            status = 206
        self.start_answer(status, end + 1 - start, self.range_headers(status, start, end, len(data), etag))
        if self.command == "HEAD":
            return
        for at in range(start, end + 1, max(1, chunk)):
            self.wfile.write(data[at:min(at + chunk, end + 1)])
            self.wfile.flush()
            if delay:
                time.sleep(delay)

    def serve_changing_version(self):
        token, _, version = self.path_only[len("/changing-version/"):].rpartition("/")
        try:
            data = changing_body(token, int(version))
        except ValueError:
            self.send_body(400, b"bad version\n", "text/plain")
            return
        self.send_body(200, data, "application/octet-stream")

    def serve_link(self):
        try:
            number = int(self.path_only[len("/link/"):])
        except ValueError:
            number = 0
        host = self.headers.get("Host") or "127.0.0.1"
        body = ("http://%s/link/%d\r\n" % (host, number + 1)).encode()
        self.send_body(200, body, "video/x-ms-asf")

    def serve_bytes(self):
        try:
            total = int(self.path_only[len("/bytes/"):])
        except ValueError:
            self.send_body(400, b"bad size\n", "text/plain")
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total))
        self.end_headers()
        if self.command == "HEAD":
            return
        view = memoryview(BLOCK)
        left = total
        while left > 0:
            piece = view[:min(left, len(BLOCK))]
            self.wfile.write(piece)
            left -= len(piece)


    def serve_icy(self):
        relative = urllib.parse.unquote(self.path_only[len("/icy/"):])
        path = os.path.realpath(os.path.join(MEDIA or "/nonexistent", relative))
        if not MEDIA or not path.startswith(os.path.realpath(MEDIA) + os.sep) or not os.path.isfile(path):
            self.send_body(404, b"no such stream\n", "text/plain")
            return
        with open(path, "rb") as f:
            audio = f.read()
        interval = int(self.query.get("metaint", ["8192"])[0])
        titles = [t for t in self.query.get("titles", [""])[0].split("|") if t]
        if self.query.get("long", ["0"])[0] == "1":
            titles = ["L" * 300] + titles
        raw = self.query.get("raw", ["0"])[0] == "1"
        body = bytearray()
        if raw:
            body += b"ICY 200 OK\r\nicy-name:Raw Radio\r\nicy-metaint:%d\r\n\r\n" % interval
        for block, at in enumerate(range(0, len(audio), interval)):
            body += audio[at:at + interval]
            if at + interval > len(audio):
                break
            text = b""
            if block % 2 == 1 and block // 2 < len(titles):
                text = b"StreamTitle='%s';StreamUrl='';" % titles[block // 2].encode("latin-1")
            units = (len(text) + 15) // 16
            body += bytes([units]) + text + bytes(units * 16 - len(text))
        self.send_response(200)
        self.send_header("Content-Type", "audio/mpeg")
        if not raw:
            self.send_header("icy-name", "OV Test Radio")
            self.send_header("icy-metaint", str(interval))
        self.close_after()
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(bytes(body))

    def serve_form(self):
        body = self.read_body()
        content_type = self.headers.get("Content-Type") or ""
        lines = ["length %d" % len(body), "nul %d" % body.count(b"\0")]

        def hexed(value):
            if value is None or value == b"" or value == "":
                return "~"
            return (value if isinstance(value, bytes) else value.encode("utf-8")).hex()

        if content_type.lower().startswith("multipart/form-data"):
            head = ("Content-Type: %s\r\nMIME-Version: 1.0\r\n\r\n" % content_type).encode("latin-1")
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
            lines += ["defect %s" % type(defect).__name__ for defect in message.defects]
            if not message.is_multipart():
                lines.append("defect NotMultipart")
            else:
                for part in message.iter_parts():
                    lines += ["defect %s" % type(defect).__name__ for defect in part.defects]
                    name = part.get_param("name", header="content-disposition")
                    lines.append("field %s %s %s %s" % (hexed(name), hexed(part.get_payload(decode=True)),
                                                        hexed(part.get_filename()), hexed(part.get("Content-Type"))))
        elif content_type.lower().startswith("application/x-www-form-urlencoded"):
            try:
                pairs = urllib.parse.parse_qsl(body.decode("utf-8"), keep_blank_values=True, strict_parsing=True)
            except (UnicodeDecodeError, ValueError) as error:
                pairs = []
                lines.append("defect %s" % type(error).__name__)
            for name, value in pairs:
                lines.append("field %s %s ~ ~" % (hexed(name), hexed(value)))
        else:
            lines.append("defect UnknownContentType")
        self.send_body(200, ("\n".join(lines) + "\n").encode(), "text/plain")

    def serve_picture(self):
        try:
            width, height = (int(side) for side in self.path_only[len("/picture/"):].removesuffix(".png").split("x"))
        except ValueError:
            self.send_body(400, b"bad size\n", "text/plain")
            return
        if not (0 < width <= 2000 and 0 < height <= 2000):
            self.send_body(400, b"bad size\n", "text/plain")
            return
        self.send_body(200, ov_test_store.png_picture(width, height), "image/png")

    def serve_typed(self):
        body = self.query.get("body", [""])[0].encode("utf-8")
        body += b" " * int(self.query.get("pad", ["0"])[0])
        self.send_response(200)
        if "type" in self.query:
            self.send_header("Content-Type", self.query["type"][0])
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, tls_context=None, port=0):
        self.tls_context = tls_context
        super().__init__(("127.0.0.1", port), Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread, so a client that stalls
        # or refuses the certificate holds up nobody else.
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # a client that went away mid-answer is what several tests do on purpose


def tls_context(folder, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert-folder")
    parser.add_argument("--parent", type=int)
    parser.add_argument("--lifetime", type=float, default=3600)
    parser.add_argument("--media")
    parser.add_argument("--ports", default="0,0,0")
    parser.add_argument("--access-log")
    arguments = parser.parse_args()
    # The store's audio scenarios make their tracks with mutagen: without it a store
    # request would fail halfway, which the downloader reports as a sign-in problem.
    ov_test_store.run_with_mutagen(__file__)
    global MEDIA, ACCESS_LOG
    MEDIA = arguments.media
    ACCESS_LOG = arguments.access_log
    ov_test_store.MEDIA = arguments.media
    http_port, https_port, untrusted_port = (int(port) for port in arguments.ports.split(","))

    make_files(arguments.root)
    servers = {"OV_TEST_HTTP_PORT": Server(port=http_port)}
    if arguments.cert_folder:
        servers["OV_TEST_HTTPS_PORT"] = Server(tls_context(arguments.cert_folder, "server"), https_port)
        servers["OV_TEST_HTTPS_UNTRUSTED_PORT"] = Server(tls_context(arguments.cert_folder, "untrusted-server"),
                                                         untrusted_port)
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()

    state = "".join("%s=%d\n" % (name, server.server_address[1]) for name, server in servers.items())
    state += "OV_TEST_SERVER_PID=%d\n" % os.getpid()
    temporary = arguments.state + ".tmp"
    with open(temporary, "w") as f:
        f.write(state)
    os.replace(temporary, arguments.state)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    deadline = time.monotonic() + arguments.lifetime
    while not stop.is_set() and time.monotonic() < deadline:
        if arguments.parent:
            try:
                os.kill(arguments.parent, 0)
            except ProcessLookupError:
                break
        stop.wait(1.0)
    for server in servers.values():
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
