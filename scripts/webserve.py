#!/usr/bin/env python3
"""Serves the page's folder on this machine only, as a host should serve it: compressed with
gzip when the browser asks for it, .wasm as application/wasm, the service worker never from a
cache. Nothing outside the folder is served: no path that climbs out of it, no link that points
out of it, only regular files.

    webserve.py FOLDER [--port 8000] [--bind 127.0.0.1] [--log FILE]

--log appends one line per request ("METHOD PATH STATUS ENCODING BYTES") for the tests."""

import argparse
import email.utils
import gzip
import hashlib
import http.server
import os
import posixpath
import stat
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# Files that do not get smaller (already compressed formats) go as they are.
NOT_COMPRESSED = {".jpg", ".jpeg", ".gif", ".webp", ".gz", ".br", ".zip", ".ogg", ".mp3"}
# Files the browser must ask about every time (the worker's check for a new version).
NO_CACHE = {"sw.js"}
LARGEST = 512 * 1024 * 1024  # files beyond this are not read into memory


def accepts_gzip(header):
    """Whether an Accept-Encoding header allows gzip (by name or "*", with a q above 0)."""
    if not header:
        return False
    for part in header.split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if name not in ("gzip", "x-gzip", "*"):
            continue
        quality = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    quality = float(f[2:])
                except ValueError:
                    quality = 0.0
        if quality > 0:
            return True
    return False


class Site:
    """The served folder: maps request paths to its files and keeps compressed copies."""

    def __init__(self, folder):
        self.root = os.path.realpath(folder)
        if not os.path.isdir(self.root):
            raise SystemExit("webserve.py: %s is no folder" % folder)
        self._compressed = {}  # (path, size, mtime_ns) -> gzip bytes
        self._lock = threading.Lock()

    def relative(self, request_path):
        """The folder-relative name of a request path, "" for the folder itself; None when the
        path is not one of ours (climbs out, carries a NUL or a backslash)."""
        path = urllib.parse.urlsplit(request_path).path
        try:
            path = urllib.parse.unquote(path, errors="strict")
        except UnicodeDecodeError:
            return None
        if "\0" in path or "\\" in path or not path.startswith("/"):
            return None
        parts = []
        for part in path.split("/"):
            if part in ("", "."):
                continue
            if part == "..":
                return None
            parts.append(part)
        return "/".join(parts)

    def open(self, name):
        """(file object, stat) of a regular file inside the folder, or None. Links are followed
        as the kernel follows them, and the file that was opened must lie inside the folder."""
        candidate = os.path.join(self.root, name) if name else self.root
        try:
            if os.path.isdir(candidate):
                candidate = os.path.join(candidate, "index.html")
            fd = os.open(candidate, os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0))
        except OSError:
            return None
        try:
            info = os.fstat(fd)
            opened = os.path.realpath("/proc/self/fd/%d" % fd)
            inside = opened == self.root or opened.startswith(self.root + os.sep)
            if not stat.S_ISREG(info.st_mode) or not inside or info.st_size > LARGEST:
                os.close(fd)
                return None
            return os.fdopen(fd, "rb"), info, opened
        except OSError:
            os.close(fd)
            return None

    def is_folder(self, name):
        """Whether name is a folder inside the site (for the redirect to its slash form)."""
        candidate = os.path.realpath(os.path.join(self.root, name))
        return (candidate == self.root or candidate.startswith(self.root + os.sep)) and \
            os.path.isdir(candidate)

    def compressed(self, path, info, body):
        key = (path, info.st_size, info.st_mtime_ns)
        with self._lock:
            if key in self._compressed:
                return self._compressed[key]
        packed = gzip.compress(body, compresslevel=9, mtime=0)
        with self._lock:
            # Only the newest copy of each file is kept.
            for old in [k for k in self._compressed if k[0] == path]:
                del self._compressed[old]
            self._compressed[key] = packed
        return packed


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "VantrelServe/1"
    sys_version = ""
    protocol_version = "HTTP/1.1"
    timeout = 30  # a client that stops talking is let go

    def do_GET(self):
        self._answer(with_body=True)

    def do_HEAD(self):
        self._answer(with_body=False)

    def _refuse_method(self):
        self._plain(405, "Nur GET und HEAD.\n", {"Allow": "GET, HEAD"})

    do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _refuse_method

    def _plain(self, status, text, headers=None, encoding="-"):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self._note(status, encoding, len(body) if self.command != "HEAD" else 0)

    def _note(self, status, encoding, sent=0):
        log = self.server.request_log
        if log:
            with self.server.log_lock, open(log, "a", encoding="utf-8") as f:
                f.write("%s %s %d %s %d\n" % (self.command, self.path, status, encoding, sent))

    def _answer(self, with_body):
        site = self.server.site
        name = site.relative(self.path)
        if name is None:
            self._plain(404, "Nicht gefunden.\n")
            return
        path_only = urllib.parse.urlsplit(self.path).path
        if name and not path_only.endswith("/") and site.is_folder(name):
            self._plain(301, "Weiter.\n", {"Location": path_only + "/"})
            return
        found = site.open(name)
        if found is None:
            self._plain(404, "Nicht gefunden.\n")
            return
        handle, info, opened = found
        with handle:
            body = handle.read()
        extension = posixpath.splitext(opened)[1].lower()
        content_type = TYPES.get(extension, "application/octet-stream")
        tag = hashlib.sha256(body).hexdigest()[:24]
        encoding = "-"
        if extension not in NOT_COMPRESSED and accepts_gzip(self.headers.get("Accept-Encoding")):
            packed = site.compressed(opened, info, body)
            if len(packed) < len(body):
                body, encoding, tag = packed, "gzip", tag + "-gz"
        etag = '"%s"' % tag
        headers = {
            "Content-Type": content_type,
            "Last-Modified": email.utils.formatdate(info.st_mtime, usegmt=True),
            "ETag": etag,
            "Vary": "Accept-Encoding",
            "X-Content-Type-Options": "nosniff",
            "Cache-Control": "no-cache" if posixpath.basename(opened) in NO_CACHE else "max-age=0, must-revalidate",
        }
        if encoding != "-":
            headers["Content-Encoding"] = encoding
        matches = [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]
        if etag in matches or "*" in matches:
            self.send_response(304)
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self._note(304, encoding)
            return
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)
        self._note(200, encoding, len(body) if with_body else 0)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that drops a connection (a reload, a page left) is no fault of ours.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)

    def __init__(self, address, folder, request_log=None):
        self.site = Site(folder)
        self.request_log = request_log
        self.log_lock = threading.Lock()
        super().__init__(address, Handler)


def main(argv):
    parser = argparse.ArgumentParser(description="Serves the page's folder on this machine.")
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--log")
    args = parser.parse_args(argv)
    server = Server((args.bind, args.port), args.folder, args.log)
    host, port = server.server_address[:2]
    print("Serving %s at http://%s:%d/" % (server.site.root, host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main(sys.argv[1:])
