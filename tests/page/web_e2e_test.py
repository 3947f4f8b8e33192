"""The drill's web page in headless Chromium, as a person uses it: keys
typed and the touch keypad tapped through the DevTools protocol, the canvas
read back and compared cell by cell with the screens of the test machine for
the same keys at the same moments, and the tunes taken from the page's audio
and measured.

    web_e2e_test.py --page DIR --expected PROGRAM --font FONT.psf.gz CASE

CASE is one of: screens, burst, early_title, tunes, tunes_script_processor, silent, bad_seed, layout, offline."""

import gzip
import subprocess
import sys
import time

from browser import Browser, PageServer, check, run_case

# 2026-01-01 10:00:00 UTC, in a browser told it is in UTC: the test
# machine's clock starts at 10:00 too.
START_SECONDS = 1767261600
PIT_HZ = 1193180
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
def load_font(path):
    """The 256 glyphs of a PSF1 font, 16 bytes each."""
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] != b"\x36\x04" or data[3] != 16:
        raise SystemExit(path + " is not a PSF1 font of 8 x 16")
    return data[4:4 + 256 * 16]


# ---------------------------------------------------------------- screens

class Screen:
    def __init__(self, line):
        fields = line.split()
        self.name = fields[0]
        self.cursor_shown = fields[1] == "1"
        self.cursor_row = int(fields[2])
        self.cursor_column = int(fields[3])
        cells = bytes.fromhex(fields[4])
        self.cells = [(cells[i], cells[i + 1]) for i in range(0, len(cells), 2)]


def expected_screens(program, script):
    lines = []
    for step in script:
        if step[0] == "key":
            lines.append("key %d %s" % (step[1], step[2].encode("latin-1").hex()))
        elif step[0] == "f1":
            lines.append("f1 %d" % step[1])
        elif step[0] == "look":
            lines.append("look %d %s" % (step[1], step[2]))
    output = subprocess.run([program], input="\n".join(lines) + "\n", capture_output=True, text=True,
                            check=True, timeout=120).stdout
    return {s.name: s for s in (Screen(line) for line in output.splitlines() if line.strip())}


def cell_pixels(rgba, row, column):
    """The 8 x 16 pixels of a cell as 0xRRGGBB, row by row."""
    pixels = []
    for y in range(16):
        start = (((row - 1) * 16 + y) * 640 + (column - 1) * 8) * 4
        for x in range(8):
            i = start + x * 4
            pixels.append(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2])
    return pixels


def glyph_pixels(font, glyph, attribute, cursor):
    foreground = PALETTE[attribute & 0x0F]
    background = PALETTE[(attribute >> 4) & 0x07]
    pixels = []
    for y in range(16):
        bits = 0xFF if cursor and y in (13, 14) else font[glyph * 16 + y]
        for x in range(8):
            pixels.append(foreground if bits & (0x80 >> x) else background)
    return pixels


def best_glyph(font, pixels, background):
    lit = [p != background for p in pixels]
    best, best_off = 0, 129
    for glyph in range(256):
        off = sum(1 for i, on in enumerate(lit) if on != bool(font[glyph * 16 + i // 8] & (0x80 >> (i % 8))))
        if off < best_off:
            best, best_off = glyph, off
    return best, best_off


def compare_canvas(rgba, screen, font):
    """The cells whose pixels are not the expected glyph in its colours; a
    cursor may be in either half of its blink."""
    wrong = []
    for row in range(1, 26):
        for column in range(1, 81):
            glyph, attribute = screen.cells[(row - 1) * 80 + column - 1]
            seen = cell_pixels(rgba, row, column)
            cursor_here = screen.cursor_shown and (row, column) == (screen.cursor_row, screen.cursor_column)
            candidates = [glyph_pixels(font, glyph, attribute, False)]
            if cursor_here:
                candidates.append(glyph_pixels(font, glyph, attribute, True))
            if attribute & 0x80:
                candidates.append(glyph_pixels(font, 0, attribute, False))
            if seen not in candidates:
                wrong.append((row, column, glyph, attribute, seen))
    return wrong


def describe(wrong, font):
    notes = []
    for row, column, glyph, attribute, seen in wrong[:5]:
        shown, off = best_glyph(font, seen, PALETTE[(attribute >> 4) & 7])
        notes.append("  row %d column %d: expected glyph %d in %d on %d; shows glyph %d (%d pixels off it), "
                     "colours %s" % (row, column, glyph, attribute & 15, (attribute >> 4) & 7, shown, off,
                                     sorted({"%06x" % p for p in seen})))
    return "\n".join(notes)


class VirtualPage:
    """The page on the browser's virtual time: time stands still except when
    the test lets it run, so every key lands at a known moment. The page
    loads in real time (its module compiles off the page's thread, which
    virtual time does not wait for) up to its title, which needs no clock;
    virtual time starts there, at 10:00, as the test machine's does."""

    def __init__(self, browser, server, touch):
        self.browser = browser
        self.now_ms = 0
        browser.send("Runtime.enable")
        browser.send("Page.enable")
        browser.send("Emulation.setTimezoneOverride", timezoneId="UTC")
        if touch:
            browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.send("Page.navigate", url=server.url + "?seed=1")
        browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null")
        browser.send("Emulation.setVirtualTimePolicy", policy="pause", initialVirtualTime=START_SECONDS)
        check(abs(self.page_ms()) < 1, "virtual time starts at 10:00 (%g ms off)" % self.page_ms())

    def run_to(self, ms):
        if ms > self.now_ms:
            self.browser.send("Emulation.setVirtualTimePolicy", policy="pauseIfNetworkFetchesPending",
                              budget=ms - self.now_ms)
            self.browser.wait_for_event("Emulation.virtualTimeBudgetExpired")
            self.now_ms = ms

    def page_ms(self):
        return self.browser.evaluate("Date.now()") - START_SECONDS * 1000

    def tap(self, selector):
        """A finger on the element's middle, lifted at once."""
        box = self.browser.evaluate(
            "(() => { const r = document.querySelector(%r).getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
        point = [{"x": box[0], "y": box[1]}]
        self.browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


SCREEN_SCRIPT = [
    ("look", 500, "title"),
    ("key", 1000, "x"),             # the title's key: not a digit, so problem 1 ignores it
    ("look", 1250, "first_sheet"),
    ("clock_only", 1900),           # the clock's second changes, and only its digit is drawn
    ("browser_keys", 1500),         # Ctrl+C and Tab stay the browser's: no break, no key
    ("key", 2000, "4"),
    ("key", 2100, "\r"),            # 2 + 2: right
    ("key", 3000, "9"),
    ("key", 3100, "\r"),            # 8 + 2: wrong
    ("look", 4250, "right_and_wrong"),
    ("tap", 4500, "8"),
    ("tap", 4600, "enter"),         # 4 + 4 on the keypad
    ("look", 5250, "keypad_answer"),
    ("key", 5500, "1"),
    ("key", 5600, "\b"),            # typed and taken back
    ("look", 5750, "taken_back"),
    ("f1", 6000),
    ("look", 6250, "stopped"),
    ("still", 6900),                # nothing changes on a stopped sheet, so nothing is drawn
    ("key", 7000, " "),
    ("look", 7250, "new_sheet"),
    ("f1", 8000),
    ("key", 8500, "/"),
    ("key", 9000, "2"),
    ("key", 9050, "5"),
    ("look", 9250, "largest_sum_typed"),
    ("key", 9500, "\r"),
    ("look", 9750, "largest_sum_set"),
    ("f1", 10500),
    ("key", 11000, "\x1b"),
    ("look", 11500, "ended"),
]

# The page's title says what the keys do where the screen does not.
TITLES = {
    "first_sheet": "Tallywick",
    "stopped": "Tallywick: Space: new sheet, /: largest sum, Esc: end",
    "new_sheet": "Tallywick",
}

KEY_NAMES = {"\r": "Enter", "\b": "Backspace", "\x1b": "Escape", " ": " ", "/": "/"}


def press_step(browser, step):
    """Presses a script's key or F1 step on the page; False for a step of another kind."""
    if step[0] == "key":
        browser.press(KEY_NAMES.get(step[2], step[2]))
    elif step[0] == "f1":
        browser.press("F1")
    else:
        return False
    return True
KEYPAD = {"8": "#keypad button[data-code='Digit8']", "enter": "#keypad button[data-code='Enter']"}


def check_cursor_blinks(page, screen, font):
    """The cursor over a quarter of a second: both halves of its blink, each
    shown for about 114 ms (8 frames of the PC's 70 Hz)."""
    glyph, attribute = screen.cells[(screen.cursor_row - 1) * 80 + screen.cursor_column - 1]
    with_cursor = glyph_pixels(font, glyph, attribute, True)
    start = page.now_ms
    shown = []
    for k in range(1, 13):
        page.run_to(start + 20 * k)
        pixels = cell_pixels(page.browser.screenshot_canvas(), screen.cursor_row, screen.cursor_column)
        shown.append(pixels == with_cursor)
    changes = sum(1 for a, b in zip(shown, shown[1:]) if a != b)
    check(changes in (1, 2, 3) and all(shown.count(v) >= 4 for v in (True, False)),
          "the cursor blinks at the PC's rhythm: %s" % "".join("#" if v else "." for v in shown))


def case_screens(args):
    font = load_font(args.font)
    # The keypad's taps are the keys "8" and Enter for the test machine.
    machine_script = []
    for step in SCREEN_SCRIPT:
        if step[0] == "tap":
            machine_script.append(("key", step[1], "8" if step[2] == "8" else "\r"))
        else:
            machine_script.append(step)
    expected = expected_screens(args.expected, machine_script)

    with PageServer(args.page) as server, Browser() as browser:
        browser.send("Network.enable")
        page = VirtualPage(browser, server, touch=True)
        page.run_to(100)
        # Whatever the page asks for after it has loaded, it must not need
        # a network: the rest runs offline.
        browser.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                     uploadThroughput=-1)
        browser.evaluate("window.keysSeen = [];"
                         " window.addEventListener('keydown', (e) => keysSeen.push([e.key, e.defaultPrevented]));")
        check(browser.evaluate("!document.getElementById('keypad').hidden"),
              "the keypad is shown on a touch screen")
        check(browser.evaluate("document.activeElement === document.getElementById('screen')"),
              "the canvas has the focus at load")
        drawn = 0  # cells the canvas has had drawn by the last look
        for step in SCREEN_SCRIPT:
            page.run_to(step[1])
            if press_step(browser, step):
                pass
            elif step[0] == "tap":
                page.tap(KEYPAD[step[2]])
            elif step[0] == "clock_only":
                cells = browser.evaluate("tallywickPage.cellsDrawn") - drawn
                check(1 <= cells <= 4, "only the clock's changed digits drawn: %d cells" % cells)
            elif step[0] == "still":
                check(browser.evaluate("tallywickPage.cellsDrawn") == drawn,
                      "nothing drawn while nothing changes: %d cells" % (
                          browser.evaluate("tallywickPage.cellsDrawn") - drawn))
            elif step[0] == "browser_keys":
                browser.press("c", ["Ctrl"])
                browser.press("Tab")
                browser.evaluate("document.getElementById('screen').focus()")
            elif step[0] == "look":
                screen = expected[step[2]]
                wrong = compare_canvas(browser.screenshot_canvas(), screen, font)
                check(not wrong, "at %d ms the canvas shows %s: %d cells differ\n%s" % (
                    step[1], step[2], len(wrong), describe(wrong, font)))
                if screen.cursor_shown:
                    check_cursor_blinks(page, screen, font)
                if step[2] in TITLES:
                    title = browser.evaluate("document.title")
                    check(title == TITLES[step[2]], "at %s the page's title is %r, not %r" % (
                        step[2], title, TITLES[step[2]]))
                drawn = browser.evaluate("tallywickPage.cellsDrawn")
        page.run_to(12000)
        check(browser.evaluate("tallywickPage.state") == "ended", "the drill has ended after Esc")
        check(browser.evaluate("tallywickPage.exitStatus") == 0, "Esc ends with status 0")
        check(browser.evaluate("!document.getElementById('ended').hidden"), "the page says the drill has ended")
        check("has ended" in browser.evaluate("document.getElementById('ended').textContent"),
              "the page's ending text")
        # A new drill on the same page, still offline: its title again.
        page.tap("#restart")
        page.run_to(12500)
        check(browser.evaluate("tallywickPage.drills") == 2, "the button starts a new drill")
        wrong = compare_canvas(browser.screenshot_canvas(), expected["title"], font)
        check(not wrong, "the new drill shows the title: %d cells differ\n%s" % (len(wrong), describe(wrong, font)))
        page.tap("#keypad-switch")
        check(browser.evaluate("document.getElementById('keypad').hidden"), "the keypad can be switched off")

        taken = {key: prevented for key, prevented in browser.evaluate("keysSeen")}
        for key in ["F1", "Backspace", "Enter", "Escape", "4", "9", " ", "/"]:
            check(taken.get(key) is True, "the drill keeps %r from the browser" % key)
        for key in ["c", "Tab"]:
            check(taken.get(key) is False, "%r with its modifiers stays the browser's" % key)
        origins = {e["params"]["request"]["url"] for e in browser.events if e["method"] == "Network.requestWillBeSent"}
        check(origins and all(url.startswith(server.url) for url in origins),
              "the page asks no other site for anything: %s" % sorted(origins))


# ---------------------------------------------------------------- tunes

CORRECT = [1694, 1506, 1506, 1355]
WRONG = [3190, 3190, 4017]
SOUNDING_TICKS = 136
NOTE_TICKS = 155


def crossing(samples, i, level):
    """Where between samples i and i + 1 the signal passes `level`."""
    a, b = samples[i], samples[i + 1]
    return i + (level - a) / (b - a)


def notes_in(samples, threshold):
    """(onset, end, upward zero crossings) of each stretch of tone; a
    stretch ends where the level stays near zero for a while."""
    notes = []
    quiet_run = 40
    i = 0
    n = len(samples)
    while i < n - 1:
        if abs(samples[i + 1]) >= threshold > abs(samples[i]):
            onset = crossing([abs(s) for s in samples[i:i + 2]], 0, threshold) + i
            j = i + 1
            last_loud = j
            while j < n - 1 and j - last_loud < quiet_run:
                if abs(samples[j]) >= threshold:
                    last_loud = j
                j += 1
            end = last_loud + (abs(samples[last_loud]) - threshold) / (abs(samples[last_loud]) - abs(samples[last_loud + 1]))
            ups = [crossing(samples, k, 0.0) for k in range(i + 1, last_loud) if samples[k] < 0 <= samples[k + 1]]
            notes.append((onset, end, ups))
            i = last_loud + 1
        else:
            i += 1
    return notes


# A browser without AudioWorklet (as on a page served over plain http).
NO_WORKLET = ("Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', "
              "{ get() { return undefined; } });")


def case_tunes(args, without_worklet=False):
    # No autoplay switch: the audio must wait for the title's key and lose nothing.
    with PageServer(args.page) as server, Browser(autoplay=False) as browser:
        browser.send("Runtime.enable")
        if without_worklet:
            browser.send("Page.enable")
            browser.send("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKLET)
        browser.send("Page.navigate", url=server.url + "?seed=1")
        browser.wait_until("window.tallywickPage && tallywickPage.state === 'running'")
        time.sleep(0.3)
        check(browser.evaluate("tallywickPage.audioState()") == "suspended",
              "audio waits for a key or touch (it is %s)" % browser.evaluate("tallywickPage.audioState()"))
        browser.evaluate("tallywickPage.startAudioCapture()")
        browser.press("x")
        # Three answers typed at once: the tunes follow one another as one run of notes.
        browser.type("4")
        browser.press("Enter")    # 2 + 2: right
        browser.type("10")
        browser.press("Enter")    # 8 + 2: right
        browser.type("1")
        browser.press("Enter")    # 4 + 4: wrong
        time.sleep(0.3)
        check(browser.evaluate("tallywickPage.audioState()") == "running", "audio runs after the first key")
        player = browser.evaluate("tallywickPage.audioPlayer()")
        check(player == ("ScriptProcessor" if without_worklet else "AudioWorklet"), "the tunes go through " + player)
        run_seconds = (2 * 4 + 3) * NOTE_TICKS * 2048 / PIT_HZ
        time.sleep(run_seconds + 0.5)
        captured = browser.evaluate("tallywickPage.stopAudioCapture()", await_promise=True)
    if not check(captured is not None, "the page has audio to capture"):
        return
    rate = captured["rate"]
    samples = captured["samples"]
    notes = notes_in(samples, 0.125)
    divisors = CORRECT + CORRECT + WRONG
    if not check(len(notes) == len(divisors), "%d notes heard, %d played" % (len(notes), len(divisors))):
        return
    per_tick = 2048 * rate / PIT_HZ
    first_onset = notes[0][0]
    for k, ((onset, end, ups), divisor) in enumerate(zip(notes, divisors)):
        want_hz = PIT_HZ / divisor
        got_hz = (len(ups) - 1) * rate / (ups[-1] - ups[0])
        check(abs(got_hz / want_hz - 1) < 0.001, "note %d at %.3f Hz, not %.3f Hz" % (k + 1, got_hz, want_hz))
        check(abs((end - onset) - SOUNDING_TICKS * per_tick) <= 1.0,
              "note %d sounds %.2f samples, not %.2f" % (k + 1, end - onset, SOUNDING_TICKS * per_tick))
        check(abs((onset - first_onset) - k * NOTE_TICKS * per_tick) <= 1.0,
              "note %d starts %.2f samples into the run, not %.2f" % (
                  k + 1, onset - first_onset, k * NOTE_TICKS * per_tick))
    print("tunes: %d notes at %d Hz, first heard %.1f ms into the capture" % (
        len(notes), rate, first_onset * 1000 / rate))


# ---------------------------------------------------------------- no audio

def case_silent(args):
    """A browser without Web Audio: the drill keeps the tunes' timing. Esc
    lets the queued tune play out in silence; the break ends at once."""
    with PageServer(args.page) as server, Browser() as browser:
        browser.send("Page.enable")
        browser.send("Page.addScriptToEvaluateOnNewDocument",
                     source="delete window.AudioContext; delete window.webkitAudioContext;")
        page = VirtualPage(browser, server, touch=False)
        check(browser.evaluate("tallywickPage.audioState()") == "none", "the page has no audio")
        page.run_to(1000)
        browser.press("x")
        page.run_to(2000)
        browser.type("4")
        browser.press("Enter")   # the rising tune: 1064 ms
        page.run_to(2100)
        browser.press("F1")
        page.run_to(2200)
        browser.press("Escape")
        page.run_to(2900)
        check(browser.evaluate("tallywickPage.state") == "running",
              "without audio Esc still waits for the tune's time")
        page.run_to(3300)
        check(browser.evaluate("tallywickPage.state") == "ended", "Esc ends the drill once the tune is over")

        browser.evaluate("document.getElementById('restart').click()")
        page.run_to(3500)
        browser.press("x")
        page.run_to(4000)
        browser.type("4")
        browser.press("Enter")
        page.run_to(4100)
        browser.press("Pause", ["Ctrl"])  # the break, while problem 2 waits
        page.run_to(4300)
        check(browser.evaluate("tallywickPage.state") == "ended",
              "the break ends the drill at once, the tune still queued silenced")
        check(browser.evaluate("tallywickPage.exitStatus") == 0, "the break ends with status 0")


def case_bad_seed(args):
    with PageServer(args.page) as server, Browser() as browser:
        browser.open_page(server.url + "?seed=ten", "window.tallywickPage && tallywickPage.state === 'ended'")
        check(browser.evaluate("tallywickPage.exitStatus") == 2, "a seed that is no number: status 2")
        check("not a number" in browser.evaluate("document.getElementById('ended').textContent"),
              "the page says why the drill cannot start")
        errors = [e for e in browser.events if e["method"] == "Runtime.consoleAPICalled"
                  and e["params"]["type"] == "error"]
        check(any("not a number" in str(e["params"]["args"]) for e in errors),
              "the reason also goes to the browser's console")


def case_layout(args):
    """The picture at whole-number enlargements where they fill the room, and
    all of it in view on a phone."""
    with PageServer(args.page) as server, Browser() as browser:
        browser.open_page(server.url + "?seed=1", "window.tallywickPage && tallywickPage.state === 'running'")
        # (width, height, device pixel ratio, a phone, the whole enlargement expected or 0 for none,
        # and then the least width in CSS px): where a whole step would leave much of the room
        # black (a laptop), the picture fills it, smoothly scaled.
        for width, height, ratio, phone, scale, least in [
                (1920, 1080, 1, False, 2, 0), (1024, 768, 2, True, 3, 0), (2560, 1440, 1, False, 3, 0),
                (1280, 900, 1, False, 0, 1150), (1366, 768, 1, False, 0, 900), (1280, 800, 1, False, 0, 900),
                (1440, 900, 1, False, 0, 1100), (390, 844, 3, True, 0, 351)]:
            browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                         deviceScaleFactor=ratio, mobile=phone)
            time.sleep(0.2)
            shown = browser.evaluate(
                "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                " return [r.left, r.top, r.right, r.bottom]; })()")
            css_width = shown[2] - shown[0]
            where = "%d x %d at %g" % (width, height, ratio)
            check(shown[0] >= 0 and shown[1] >= 0 and shown[2] <= width and shown[3] <= height,
                  "%s: the picture is all in view (%s)" % (where, shown))
            check(abs((shown[3] - shown[1]) * 640 - css_width * 400) < 2, "%s: the picture keeps its shape" % where)
            rendering = browser.evaluate("getComputedStyle(document.getElementById('screen')).imageRendering")
            if scale:
                check(abs(css_width * ratio - 640 * scale) < 0.5,
                      "%s: the picture is %g display pixels wide, not %d" % (where, css_width * ratio, 640 * scale))
                check(rendering in ("pixelated", "crisp-edges"),
                      "%s: the picture's pixels are drawn as blocks, not smoothed (%s)" % (where, rendering))
            else:
                check(css_width >= least, "%s: the picture is %g CSS px wide, under %d" % (where, css_width, least))
                check(rendering == "auto", "%s: a picture reduced by a fraction is smoothed (%s)" % (where, rendering))


def case_offline(args):
    """Opened once, the page opens again without a network."""
    with PageServer(args.page) as server, Browser() as browser:
        browser.send("Runtime.enable")
        browser.send("Network.enable")
        browser.send("Page.navigate", url=server.url + "?seed=1")
        browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null")
        check(browser.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True),
              "the page's service worker runs")
        cached = 0
        deadline = time.monotonic() + 30
        while cached < 11 and time.monotonic() < deadline:
            cached = browser.evaluate("caches.open('tallywick').then((c) => c.keys()).then((k) => k.length)",
                                      await_promise=True)
            time.sleep(0.05)
        check(cached >= 11, "the page's files are kept (%d of 11)" % cached)
        browser.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                     uploadThroughput=-1)
        browser.send("Page.reload")
        time.sleep(0.5)
        browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null", timeout=30)
        check(browser.evaluate("tallywickPage.state") == "running", "offline, the drill starts again")


# Keys that arrive in one burst, all in one task of the page, before the
# drill has had a moment to read any: each burst must reach it in the order
# typed. ("key", text) is a key of the keyboard, ("tap", code) a touch on the
# keypad; the test machine gets the same keys at the same moment.
BURST_SCRIPT = [
    ("look", 500, "title"),
    ("key", 1000, "x"),
    ("burst", 1500, [("key", "1"), ("key", "0")]),                    # "10" under 2 + 2, not "01"
    ("look", 1750, "keys_burst"),
    ("burst", 2000, [("tap", "Backspace"), ("tap", "Backspace"), ("tap", "Digit4"), ("key", "\r")]),
    ("look", 2250, "mixed_burst"),                                     # 4 judged right
    ("f1", 2400),                                                      # 1.4 s: clear of a second's rounding
    ("key", 3000, "/"),
    ("burst", 3500, [("key", "2"), ("tap", "Digit5")]),               # "25", not "52"
    ("look", 3750, "largest_sum_burst"),
]
KEYPAD_TEXTS = {"Backspace": "\b", "Enter": "\r"}


def burst_text(source, name):
    return KEYPAD_TEXTS.get(name, name[-1]) if source == "tap" else name


def fire_burst(browser, burst):
    """Every press of `burst` dispatched in one go, as events of the page."""
    presses = []
    for source, name in burst:
        if source == "key":
            key = KEY_NAMES.get(name, name)
            code = {"Enter": "Enter", "Backspace": "Backspace"}.get(key, "Digit" + key)
            presses.append("window.dispatchEvent(new KeyboardEvent('keydown', { key: %r, code: %r, bubbles: true,"
                           " cancelable: true }));" % (key, code))
        else:
            presses.append("document.querySelector(\"#keypad button[data-code='%s']\").dispatchEvent(new"
                           " PointerEvent('pointerdown', { bubbles: true, cancelable: true, button: 0 }));" % name)
    browser.evaluate("(() => { %s })()" % " ".join(presses))


def case_burst(args):
    font = load_font(args.font)
    machine_script = []
    for step in BURST_SCRIPT:
        if step[0] == "burst":
            machine_script.extend(("key", step[1], burst_text(source, name)) for source, name in step[2])
        else:
            machine_script.append(step)
    expected = expected_screens(args.expected, machine_script)
    with PageServer(args.page) as server, Browser() as browser:
        page = VirtualPage(browser, server, touch=True)
        for step in BURST_SCRIPT:
            page.run_to(step[1])
            if press_step(browser, step):
                pass
            elif step[0] == "burst":
                fire_burst(browser, step[2])
            elif step[0] == "look":
                wrong = compare_canvas(browser.screenshot_canvas(), expected[step[2]], font)
                check(not wrong, "at %d ms the canvas shows %s: %d cells differ\n%s" % (
                    step[1], step[2], len(wrong), describe(wrong, font)))


def case_early_title(args):
    """With the module held back on the network, the canvas already shows the
    title, pixel for pixel as the module draws it; a digit typed then is the
    first digit of problem 1 once the module has come."""
    font = load_font(args.font)
    expected = expected_screens(args.expected, [("look", 500, "title"), ("key", 1000, "4"),
                                                ("look", 1200, "typed_early")])
    with PageServer(args.page) as server, Browser() as browser:
        browser.send("Runtime.enable")
        browser.send("Fetch.enable", patterns=[{"urlPattern": "*tallywick.wasm*"}])
        browser.send("Page.navigate", url=server.url + "?seed=1")
        held = browser.wait_for_event("Fetch.requestPaused")
        browser.wait_until("window.tallywickPage && tallywickPage.titleFrameMs !== null")
        check(browser.evaluate("tallywickPage.state") == "loading", "the module is still held back")
        wrong = compare_canvas(browser.screenshot_canvas(), expected["title"], font)
        check(not wrong, "before the module, the canvas shows the title: %d cells differ\n%s" % (
            len(wrong), describe(wrong, font)))
        browser.press("4")
        browser.send("Fetch.continueRequest", requestId=held["params"]["requestId"])
        browser.wait_until("tallywickPage.phase === 'sheet'")
        wrong = compare_canvas(browser.screenshot_canvas(), expected["typed_early"], font)
        check(not wrong, "the digit typed before the module is problem 1's: %d cells differ\n%s" % (
            len(wrong), describe(wrong, font)))


CASES = {
    "screens": case_screens,
    "early_title": case_early_title,
    "burst": case_burst,
    "tunes": case_tunes,
    "tunes_script_processor": lambda args: case_tunes(args, without_worklet=True),
    "silent": case_silent,
    "bad_seed": case_bad_seed,
    "layout": case_layout,
    "offline": case_offline,
}


def main():
    return run_case(CASES, "page", "expected", "font")


if __name__ == "__main__":
    sys.exit(main())
