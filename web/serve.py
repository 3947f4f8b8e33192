"""Serves the page's folder as a static host would: each file in the
compressed form the browser accepts (the .br or .gz the build writes beside
it), with its type, an ETag and the cache headers of a page whose file names
do not change between versions (ask again each time, get 304 when nothing
changed). Python's standard library only.

    serve.py FOLDER [PORT]     (on 127.0.0.1; `make web-serve`)"""

import email.utils
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".webmanifest": "application/manifest+json",
    ".txt": "text/plain; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
}
# Best first, as the browser's Accept-Encoding allows.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted_encodings(header):
    accepted = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if quality > 0:
            accepted.add(name.strip().lower())
    return accepted


class PageHandler(http.server.BaseHTTPRequestHandler):
    folder = "."
    quiet = False

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def _path(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.folder, path.lstrip("/")))
        root = os.path.realpath(self.folder)
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            return None
        return full

    def _choose(self, full):
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(full + suffix):
                return full + suffix, name
        return full, None

    def do_HEAD(self):
        self._serve(body=False)

    def do_GET(self):
        self._serve(body=True)

    def _serve(self, body):
        full = self._path()
        if full is None:
            self.send_error(404)
            return
        sent, encoding = self._choose(full)
        stat = os.stat(sent)
        tag = '"%s"' % hashlib.sha1(("%s %d %d" % (sent, stat.st_size, stat.st_mtime_ns)).encode()).hexdigest()[:16]
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self._common_headers(tag, encoding, stat)
            self.end_headers()
            return
        with open(sent, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self._common_headers(tag, encoding, stat)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def _common_headers(self, tag, encoding, stat):
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        # The names stay the same from one version to the next: a browser may
        # keep a copy but asks each time whether it is still the one.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")


def handler_for(folder, quiet=False):
    return type("FolderHandler", (PageHandler,), {"folder": folder, "quiet": quiet})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler_for(folder))
    print("Tallywick's page: http://127.0.0.1:%d/  (Ctrl+C stops the server)" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
