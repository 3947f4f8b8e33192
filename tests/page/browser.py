"""Headless Chromium driven through its DevTools protocol, a server for the
page's folder on 127.0.0.1, and the checks and command line that every test
of the page shares. Debian's chromium and python3-websocket
(import websocket) are all it needs."""

import argparse
import base64
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

try:
    import websocket
except ImportError:
    raise SystemExit("the web page's tests need Debian's python3-websocket, under /usr/bin/python3")

CHROMIUM = os.environ.get("TALLYWICK_CHROMIUM", "/usr/bin/chromium")


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402  (the page's own server, as make web-serve runs it)


class PageServer:
    """Serves `folder` on a free port of 127.0.0.1 until closed, as make
    web-serve does: compressed, with its cache headers."""

    def __init__(self, folder):
        handler = serve.handler_for(folder, quiet=True)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


# What failed so far: a check records its failure and the test goes on, so that
# one run says everything that is wrong.
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAILED: " + message, flush=True)
    return condition


def verdict():
    """The exit status of a test, said in its last line."""
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


def case_arguments(cases, *options):
    """A test's command line: each of `options` (--page, ...) and the name of
    one of `cases`."""
    parser = argparse.ArgumentParser()
    for option in options:
        parser.add_argument("--" + option, required=True)
    parser.add_argument("case", choices=list(cases))
    return parser.parse_args()


def run_case(cases, *options):
    """Runs the case the command line names, with the options it was given;
    the exit status of its checks."""
    args = case_arguments(cases, *options)
    cases[args.case](args)
    return verdict()


class BrowserError(Exception):
    pass


class Browser:
    """One headless Chromium with one page, in a profile of its own."""

    def __init__(self, autoplay=True, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="tallywick-chromium-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=1280,900"]
        if autoplay:
            args.append("--autoplay-policy=no-user-gesture-required")
        # Chromium's sandbox refuses to run as root; any other user keeps it.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.extend(extra_args)
        args.append("about:blank")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.events = []
        self.next_id = 0
        try:
            port = self._wait_for_port()
            target = self._page_target(port)
            self.socket = websocket.create_connection(target, timeout=30, suppress_origin=True)
        except Exception:
            self.close()
            raise

    def _wait_for_port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BrowserError("chromium ended at once (status %d)" % self.process.returncode)
            try:
                with open(path) as f:
                    lines = f.read().split()
                if lines:
                    return int(lines[0])
            except (OSError, ValueError):
                pass
            time.sleep(0.02)
        raise BrowserError("chromium opened no DevTools port")

    def _page_target(self, port):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
                with opener.open("http://127.0.0.1:%d/json/list" % port, timeout=5) as response:
                    targets = json.loads(response.read())
                for target in targets:
                    if target.get("type") == "page":
                        return target["webSocketDebuggerUrl"]
            except (OSError, ValueError, IndexError):
                pass
            time.sleep(0.05)
        raise BrowserError("chromium shows no page to drive")

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ------------------------------------------------------------ protocol

    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.socket.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def post(self, method, **params):
        """Sends a command without waiting for its answer (a reload that a
        dialog holds up answers only once the dialog is dealt with)."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        return self.next_id

    def wait_for_event(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("no %s within %g s" % (method, timeout))
            self.socket.settimeout(left)
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                continue
            finally:
                self.socket.settimeout(30)
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open_page(self, url, ready):
        """Goes to `url`, its console messages recorded, and waits until
        `ready` (an expression) is true."""
        self.send("Runtime.enable")
        self.send("Page.navigate", url=url)
        self.wait_until(ready)

    def wait_until(self, expression, timeout=30, poll=None):
        """Evaluates `expression` until it is true; `poll` (a function) runs
        between tries, e.g. to let virtual time go on."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("never true: " + expression)
            if poll:
                poll()
            else:
                time.sleep(0.01)

    # ------------------------------------------------------------ input

    # Key name: (key, code, Windows key code, text)
    KEYS = {
        "Enter": ("Enter", "Enter", 13, "\r"),
        "Backspace": ("Backspace", "Backspace", 8, ""),
        "Escape": ("Escape", "Escape", 27, ""),
        "F1": ("F1", "F1", 112, ""),
        "F5": ("F5", "F5", 116, ""),
        "Tab": ("Tab", "Tab", 9, ""),
        " ": (" ", "Space", 32, " "),
        "/": ("/", "Slash", 191, "/"),
        "Pause": ("Pause", "Pause", 19, ""),
    }

    @classmethod
    def key_fields(cls, name):
        if name in cls.KEYS:
            return cls.KEYS[name]
        if len(name) == 1 and name.isdigit():
            return (name, "Digit" + name, ord(name), name)
        if len(name) == 1 and name.isalpha():
            return (name, "Key" + name.upper(), ord(name.upper()), name)
        raise ValueError("no key named " + name)

    MODIFIERS = {"Alt": 1, "Ctrl": 2, "Meta": 4, "Shift": 8}

    def press(self, name, modifiers=()):
        """One key pressed and let go, as a keyboard sends it."""
        key, code, vk, text = self.key_fields(name)
        bits = sum(self.MODIFIERS[m] for m in modifiers)
        common = dict(key=key, code=code, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk, modifiers=bits)
        if modifiers:
            # A shortcut types nothing. (Chromium's own copy and paste take a
            # "raw" Ctrl+C before the page sees it, so it is sent whole.)
            self.send("Input.dispatchKeyEvent", type="keyDown", **common)
        else:
            self.send("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", text=text,
                      unmodifiedText=text, **common)
        self.send("Input.dispatchKeyEvent", type="keyUp", **common)

    def type(self, characters):
        for c in characters:
            self.press(c)

    def screenshot_canvas(self):
        """The canvas's picture as 640 x 400 RGBA bytes, read from the
        context that draws it (the page's canvas hands its drawing to an
        offscreen one). Where the page draws it enlarged k times (a device
        pixel each, or to be reduced smoothly), every k-th pixel, after
        checking that each k x k block is of one colour."""
        data = self.evaluate(
            "(() => { const x = tallywickPage.screenContext(); const c = x.canvas;"
            " const k = c.width / 640; const d = x.getImageData(0, 0, c.width, c.height).data;"
            " const out = new Uint8Array(640 * 400 * 4); let uneven = 0;"
            " for (let y = 0; y < 400; y++) for (let x = 0; x < 640; x++) {"
            "   const at = ((y * k) * c.width + x * k) * 4;"
            "   for (let j = 0; j < 4; j++) out[(y * 640 + x) * 4 + j] = d[at + j];"
            "   if (k > 1) { const far = ((y * k + k - 1) * c.width + x * k + k - 1) * 4;"
            "     if (d[far] !== d[at] || d[far + 1] !== d[at + 1] || d[far + 2] !== d[at + 2]) uneven++; } }"
            " if (uneven) return 'uneven ' + uneven;"
            " let s = ''; for (let i = 0; i < out.length; i += 8192)"
            " s += String.fromCharCode.apply(null, out.subarray(i, i + 8192));"
            " return btoa(s); })()")
        if data.startswith("uneven"):
            raise BrowserError("the enlarged canvas has pixels of two colours in one block: " + data)
        return base64.b64decode(data)
