"""The page's server (web/serve.py), as a browser and a static host's client
meet it: each file in the best encoding the request accepts, with its type,
an ETag that answers 304, and nothing outside the folder."""

import gzip
import http.client
import os
import sys
import tempfile
import threading
import http.server

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAILED: " + message, flush=True)


def request(port, path, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", path, headers=headers or {})
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response, body


def main():
    with tempfile.TemporaryDirectory() as root:
        folder = os.path.join(root, "page")
        os.makedirs(os.path.join(folder, "views"))
        with open(os.path.join(root, "secret.txt"), "w") as f:
            f.write("not the page's")
        files = {"index.html": b"<!doctype html>", "page.js": b"'use strict';", "tallywick.wasm": b"\0asm",
                 "views/views.css": b"p{}"}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        with open(os.path.join(folder, "page.js.gz"), "wb") as f:
            f.write(gzip.compress(files["page.js"]))
        with open(os.path.join(folder, "page.js.br"), "wb") as f:
            f.write(b"brotli bytes")
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), serve.handler_for(folder, quiet=True))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        port = server.server_address[1]
        try:
            # (path, Accept-Encoding, expected encoding, expected body)
            for path, accepts, encoding, body in [
                ("/page.js", "gzip, deflate, br", "br", b"brotli bytes"),
                ("/page.js", "gzip", "gzip", gzip.compress(files["page.js"])),
                ("/page.js", "br;q=0, gzip", "gzip", gzip.compress(files["page.js"])),
                ("/page.js", "", None, files["page.js"]),
                ("/page.js", "identity", None, files["page.js"]),
                ("/", "br", None, files["index.html"]),  # no compressed copy: the file itself
                ("/views/views.css", "gzip", None, files["views/views.css"]),
            ]:
                response, got = request(port, path, {"Accept-Encoding": accepts} if accepts else {})
                where = "%s with %r" % (path, accepts)
                check(response.status == 200, "%s: status %d" % (where, response.status))
                check(response.getheader("Content-Encoding") == encoding, "%s: encoding %s, not %s" % (
                    where, response.getheader("Content-Encoding"), encoding))
                check(got == body or (encoding == "gzip" and gzip.decompress(got) == files["page.js"]),
                      "%s: the body" % where)
                check(response.getheader("Vary") == "Accept-Encoding", "%s: Vary" % where)
                check(response.getheader("Cache-Control") == "no-cache", "%s: Cache-Control" % where)
            for path, kind in [("/", "text/html"), ("/page.js", "text/javascript"), ("/tallywick.wasm", "application/wasm"),
                               ("/views/views.css", "text/css")]:
                response, _ = request(port, path)
                check((response.getheader("Content-Type") or "").startswith(kind), "%s is %s" % (path, kind))
            response, _ = request(port, "/page.js", {"Accept-Encoding": "br"})
            tag = response.getheader("ETag")
            again, body = request(port, "/page.js", {"Accept-Encoding": "br", "If-None-Match": tag})
            check(again.status == 304 and body == b"", "the same ETag again: 304 and no body (%d)" % again.status)
            other, _ = request(port, "/page.js", {"Accept-Encoding": "gzip", "If-None-Match": tag})
            check(other.status == 200, "another encoding has another ETag")
            for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/views/../../secret.txt", "/missing.js"]:
                response, body = request(port, path)
                check(response.status == 404 and b"not the page's" not in body, "%s is not served" % path)
        finally:
            server.shutdown()
            server.server_close()
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
