"""The page's server (web/serve.py), as a browser and a static host's client
meet it: each file in the best encoding the request accepts, with its type,
an ETag that answers 304, and nothing outside the folder."""

import gzip
import http.client
import os
import sys
import tempfile

from browser import PageServer, check, verdict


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
        with PageServer(folder) as server:
            port = server.server.server_address[1]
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
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
