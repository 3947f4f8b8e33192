"""The page on phones, tablets and desktops, by keyboard, touch and screen
reader, in headless Chromium: the screen's size against the layout's rule at
every size, rotation and zoom; the words of the live region; the focus and
the keys; the guard against leaving; every keypad key.

    page_comfort_test.py --page DIR --expected PROGRAM --font FONT.psf.gz --artefacts DIR CASE

CASE is one of: layout, rotation, words, read_aloud, focus, leaving, keypad, hidden, motion_and_colour."""

import base64
import math
import os
import random
import sys
import time

from browser import Browser, BrowserError, PageServer, check, run_case
from web_e2e_test import (VirtualPage, best_glyph, cell_pixels, compare_canvas, describe, expected_screens,
                          load_font)

# (name, width, height, device pixel ratio, touch): phones, upright and
# turned, tablets, desktops and laptops, and a 1280 x 720 desktop zoomed to
# 200 % and 400 %.
SIZES = [
    ("phone", 360, 640, 3, True),
    ("phone-turned", 640, 360, 3, True),
    ("tablet", 768, 1024, 2, True),
    ("desktop", 1920, 1080, 1, False),
    ("zoom-200", 640, 360, 2, False),
    ("zoom-400", 320, 180, 4, False),
    ("tall-phone", 390, 844, 3, True),
    ("tall-phone-turned", 844, 390, 3, True),
    ("large-tablet", 820, 1180, 2, True),
    ("laptop", 1366, 768, 1, False),
    ("small-laptop", 1280, 800, 1, False),
]
# On a laptop the screen takes most of the width: at least this many CSS px.
LEAST_LAPTOP_WIDTH = {"laptop": 900, "small-laptop": 900}
SMALLEST_CRISP_LETTER_PX = 12
LEAST_CRISP_SHARE = 0.8
CONTROL_PX = 44
GAP_PX = 6


def emulate(browser, width, height, ratio, touch):
    browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                 mobile=touch)
    browser.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)


def settle(browser):
    """Two frames: the layout, the ResizeObserver and the fit have all run."""
    browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))",
                     await_promise=True)


def open_page(browser, server, size, query="?seed=1"):
    _, width, height, ratio, touch = size
    browser.send("Runtime.enable")
    browser.send("Page.enable")
    emulate(browser, width, height, ratio, touch)
    browser.send("Page.navigate", url=server.url + query)
    browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null")


GEOMETRY = """(() => {
  const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  return {
    box: rect(document.getElementById('screen-box')),
    canvas: rect(document.getElementById('screen')),
    keypad: shown(document.getElementById('keypad')) ? rect(document.getElementById('keypad')) : null,
    top: rect(document.getElementById('top')),
    ratio: devicePixelRatio,
    rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    view: [innerWidth, innerHeight],
    scrollWidth: document.scrollingElement.scrollWidth,
    controls: [...document.querySelectorAll('button, a[href]')].filter(shown).map((e) => [
      e.id || e.dataset.code || e.textContent.trim().slice(0, 20), ...rect(e)]),
  };
})()"""


def expected_size(box_width, box_height, ratio):
    """The rule: the largest whole number of device pixels a picture pixel
    that fits the box, unless the letters (a 25th of the height) would be
    under 12 CSS px or it would be under 0.8 of the largest width that fits;
    then that largest width, in the picture's proportions."""
    whole = math.floor(min(box_width * ratio / 640, box_height * ratio / 400))
    largest = min(box_width, box_height * 640 / 400)
    if (whole >= 1 and whole * 400 / 25 / ratio >= SMALLEST_CRISP_LETTER_PX
            and 640 * whole / ratio >= LEAST_CRISP_SHARE * largest):
        return True, 640 * whole / ratio
    return False, largest


def check_screen(browser, where):
    """The screen against the rule; returns its CSS width."""
    g = browser.evaluate(GEOMETRY)
    bx, by, bw, bh = g["box"]
    cx, cy, cw, ch = g["canvas"]
    crisp, width = expected_size(bw, bh, g["ratio"])
    check(abs(cw - width) < 0.5, "%s: the screen is %.2f CSS px wide in a box of %.1f x %.1f, the rule says %.2f" % (
        where, cw, bw, bh, width))
    check(abs(ch * 640 - cw * 400) < 2, "%s: the screen keeps its shape (%.1f x %.1f)" % (where, cw, ch))
    check(cx >= bx - 0.5 and cy >= by - 0.5 and cx + cw <= bx + bw + 0.5 and cy + ch <= by + bh + 0.5,
          "%s: the screen lies inside its box" % where)
    if crisp:
        check(g["rendering"] in ("pixelated", "crisp-edges"), "%s: a crisp screen is drawn in blocks" % where)
        check(abs(cx * g["ratio"] - round(cx * g["ratio"])) < 0.01 and abs(cy * g["ratio"] - round(cy * g["ratio"])) < 0.01,
              "%s: a crisp screen starts on a device pixel (%g, %g)" % (where, cx, cy))
    else:
        check(g["rendering"] == "auto", "%s: a screen scaled by a fraction is smoothed, not blocky" % where)
    return cw, g


def check_controls(g, where, in_view):
    for name, x, y, w, h in g["controls"]:
        check(w >= CONTROL_PX - 0.01 and h >= CONTROL_PX - 0.01 or name in ("LICENSE.txt", "FONT-LICENSE.txt"),
              "%s: %r is %.1f x %.1f CSS px, under %d" % (where, name, w, h, CONTROL_PX))
        # The views (history, progress, printing) are the grown-up's, below
        # the drill's first screenful by design.
        if in_view and name not in ("LICENSE.txt", "FONT-LICENSE.txt", "restart") and not name.startswith("views-"):
            check(x >= 0 and y >= 0 and x + w <= g["view"][0] + 0.5 and y + h <= g["view"][1] + 0.5,
                  "%s: %r lies in the first screenful (%s)" % (where, name, [x, y, w, h]))
    check(g["scrollWidth"] <= g["view"][0], "%s: nothing reaches past the page's width (%d > %d)" % (
        where, g["scrollWidth"], g["view"][0]))


def screenshot(browser, args, name):
    png = browser.send("Page.captureScreenshot", format="png")["data"]
    os.makedirs(args.artefacts, exist_ok=True)
    with open(os.path.join(args.artefacts, name + ".png"), "wb") as f:
        f.write(base64.b64decode(png))


# ---------------------------------------------------------------- layout

def case_layout(args):
    """Each size on a fresh page: the screen by the rule, the room used, the
    controls large enough and in view; the keypad switched off and on, and a
    storm of resizes, leave the screen as it was."""
    server = PageServer(args.page)
    try:
        for size in SIZES:
            name, width, height, ratio, touch = size
            with Browser() as browser:
                open_page(browser, server, size)
                browser.press("x")
                browser.wait_until("tallywickPage.phase === 'sheet'")
                settle(browser)
                first, g = check_screen(browser, name)
                check_controls(g, name, in_view=name != "zoom-400")
                if name == "phone":
                    check(first >= width - 2 * GAP_PX - 1, "phone: the screen spans the width (%.1f)" % first)
                if name == "phone-turned":
                    cx, _, cw, _ = g["canvas"]
                    check(g["keypad"] and g["keypad"][0] >= cx + cw, "phone turned: the keypad stands beside the screen")
                if name in LEAST_LAPTOP_WIDTH:
                    check(first >= LEAST_LAPTOP_WIDTH[name], "%s: the screen is %.1f CSS px wide, under %d" % (
                        name, first, LEAST_LAPTOP_WIDTH[name]))
                if width > height and height > 320:  # lower, the screen comes first, the controls after it
                    above_the_screen(g, name)
                if name == "zoom-400":
                    check(g["canvas"][1] >= 0 and g["canvas"][1] + g["canvas"][3] <= height + 0.5,
                          "zoom-400: the screen is whole in view")
                screenshot(browser, args, name)
                if touch:
                    no_gestures(browser, name)
                browser.evaluate("document.getElementById('keypad-switch').click()")
                settle(browser)
                check_screen(browser, name + ", keypad switched")
                browser.evaluate("document.getElementById('keypad-switch').click()")
                settle(browser)
                again, _ = check_screen(browser, name + ", keypad back")
                check(abs(again - first) < 0.01, "%s: the keypad off and on again leaves the screen at %.2f, not %.2f" % (
                    name, again, first))
                storm(browser, size, first)
    finally:
        server.close()


def above_the_screen(g, where):
    """On a wide screen the grown-up's controls are one strip above the
    screen, never a column beside it that takes the screen's width."""
    tx, ty, tw, th = g["top"]
    cx, cy, cw, ch = g["canvas"]
    check(ty + th <= cy + 0.5, "%s: the controls (%s) end above the screen (%s)" % (where, g["top"], g["canvas"]))
    check(th <= 2 * CONTROL_PX + 3 * GAP_PX, "%s: the controls take a strip, %.1f CSS px tall" % (where, th))


def no_gestures(browser, where):
    """A double tap and a swipe down on the drill neither zoom, scroll nor
    reload; the page asks the browser for none of it there."""
    box = browser.evaluate("(() => { const r = document.getElementById('screen-box').getBoundingClientRect();"
                           " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    loaded = browser.evaluate("performance.timeOrigin")
    for _ in range(2):
        browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": box[0], "y": box[1]}])
        browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": box[0], "y": box[1] - 60}])
    for step in range(1, 8):
        browser.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": box[0], "y": box[1] - 60 + 30 * step}])
    browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    time.sleep(0.4)
    check(browser.evaluate("visualViewport.scale") == 1 and browser.evaluate("scrollY") == 0,
          "%s: a double tap and a swipe on the drill neither zoom nor scroll" % where)
    check(browser.evaluate("performance.timeOrigin") == loaded, "%s: nor reload the page" % where)
    styles = browser.evaluate("[getComputedStyle(document.getElementById('screen-box')).touchAction,"
                              " getComputedStyle(document.getElementById('keypad')).touchAction,"
                              " getComputedStyle(document.documentElement).overscrollBehaviorY]")
    check(styles == ["pinch-zoom", "none", "none"], "%s: the drill's area takes no pan or double tap, the page no"
          " overscroll: %s" % (where, styles))


def storm(browser, size, first):
    name, width, height, ratio, touch = size
    rng = random.Random(width * height)
    for _ in range(40):
        emulate(browser, rng.randint(200, 2400), rng.randint(150, 1600), rng.choice([1, 1.25, 2, 3]), touch)
    emulate(browser, width, height, ratio, touch)
    settle(browser)
    after, _ = check_screen(browser, name + ", after a resize storm")
    check(abs(after - first) < 0.01, "%s: after a resize storm the screen is %.2f, not %.2f" % (name, after, first))


def case_rotation(args):
    """The phone turned and turned back at every step of a sheet: the screen
    comes back to the same size each time, and keeps the rule when turned."""
    server = PageServer(args.page)
    portrait = SIZES[0]
    try:
        with Browser() as browser:
            open_page(browser, server, portrait)
            width, _ = check_screen(browser, "title")
            turned = None
            steps = [("title", None), ("sheet", "x"), ("answered", "4"), ("judged", "Enter"), ("stopped", "F1"),
                     ("prompt", "/"), ("new sheet", "Enter"), ("stopped again", "F1"), ("ended", "Escape")]
            for step, key in steps:
                if key:
                    browser.press(key)
                    time.sleep(0.25)
                emulate(browser, 640, 360, 3, True)
                settle(browser)
                now, _ = check_screen(browser, step + ", turned")
                check(turned is None or abs(now - turned) < 0.01, "%s: turned, the screen is %.2f, before %.2f" % (
                    step, now, turned or 0))
                turned = now
                emulate(browser, 360, 640, 3, True)
                settle(browser)
                back, _ = check_screen(browser, step + ", turned back")
                check(abs(back - width) < 0.01, "%s: turned back, the screen is %.2f, not %.2f" % (step, back, width))
            browser.wait_until("tallywickPage.state === 'ended'", timeout=10)
    finally:
        server.close()


# ---------------------------------------------------------------- words

SHEET_ONE = [("2", "2", "4"), ("8", "2", "10"), ("4", "4", "8"), ("9", "1", "10"), ("5", "1", "6"), ("4", "4", "8"),
             ("0", "7", "7"), ("3", "2", "5"), ("3", "7", "10"), ("0", "2", "2"), ("9", "1", "10"), ("5", "3", "8")]
KEYS_AT_END = "Space: new sheet. Slash: largest sum. Escape: end."


def spoken(browser):
    return browser.evaluate("tallywickPage.spoken")


def case_words(args):
    """A whole sheet by keyboard, at a child's pace: the live region says the
    title, each problem, each result, the end with score and time, the
    records and the prompt of "/", in that order; and a flood of keys is
    said in few, short batches."""
    with PageServer(args.page) as server, Browser() as browser:
        page = VirtualPage(browser, server, touch=False)
        check(browser.evaluate("document.getElementById('spoken').getAttribute('role')") == "status",
              "the live region is a status")
        page.run_to(1000)
        browser.press("x")
        at = 1800  # the last answer 17.3 s after the sheet began
        for k, (first, second, total) in enumerate(SHEET_ONE):
            page.run_to(at)
            answer = total if k % 4 != 3 else "1"  # every fourth one wrong
            browser.type(answer)
            browser.press("Enter")
            at += 1500
        page.run_to(at)
        browser.press(" ")
        page.run_to(at + 1500)
        browser.press("F1")
        page.run_to(at + 2000)
        browser.press("/")
        page.run_to(at + 3000)
        expected = ["Welcome to Tallywick. Press any key to start. A digit typed now is the first digit of the "
                    "first answer."]
        for k, (first, second, total) in enumerate(SHEET_ONE):
            expected.append("%s plus %s" % (first, second))
            expected.append("right" if k % 4 != 3 else "wrong, it is %s" % total)
        texts = spoken(browser)
        said = " ".join(texts)
        check(said.startswith(" ".join(expected)), "the sheet said in order:\n  %s\nnot\n  %s" % (said, expected))
        check("Sheet done: 9 right of 12, in 17 seconds. " + KEYS_AT_END in said, "the end of the sheet: %s" % said)
        check("Best score 9, best time 17 seconds." in said, "the records: %s" % said)
        check(said.endswith("Clock stopped: this sheet does not count. " + KEYS_AT_END +
                            " Enter new high value: type the largest sum, then press Enter."), "the prompt: %s" % said)
        region = browser.evaluate("document.getElementById('spoken').textContent")
        check(region == texts[-1], "the live region holds the newest text: %r" % region)
    flood(args)


def flood(args):
    with PageServer(args.page) as server, Browser() as browser:
        page = VirtualPage(browser, server, touch=False)
        page.run_to(1000)
        browser.press("x")
        page.run_to(1100)
        for _, _, total in SHEET_ONE:
            browser.type(total)
            browser.press("Enter")
        page.run_to(20000)
        texts = spoken(browser)
        check(len(texts) <= 12, "a flood is said in few batches (%d): %s" % (len(texts), texts))
        check(all(len(t) < 400 for t in texts), "each batch is short: %s" % [len(t) for t in texts])
        check(texts and "Sheet done: 12 right of 12" in texts[-1],
              "the last batch says the end of the sheet: %s" % texts[-1:])


# A voice that writes down what it is asked to say.
FAKE_VOICE = """
window.spokenAloud = [];
window.SpeechSynthesisUtterance = function (text) { this.text = text; };
Object.defineProperty(window, 'speechSynthesis', { value: {
  pending: false, speaking: false,
  speak(u) { window.spokenAloud.push(u.text); },
  cancel() { window.spokenAloud.push('(cancel)'); },
} });
"""


def case_read_aloud(args):
    """Off by default; turned on by a tap, which speaks at once; then the
    problems are spoken; remembered across a reload; harmless without a voice."""
    server = PageServer(args.page)
    try:
        with Browser() as browser:
            browser.send("Page.enable")
            browser.send("Page.addScriptToEvaluateOnNewDocument", source=FAKE_VOICE)
            open_page(browser, server, SIZES[0])
            check(browser.evaluate("document.getElementById('speech-switch').getAttribute('aria-pressed')") == "false",
                  "read aloud is off at first")
            browser.press("x")
            time.sleep(0.9)
            check(browser.evaluate("spokenAloud.length") == 0, "nothing is spoken while it is off")
            tap(browser, "#speech-switch")
            browser.wait_until("spokenAloud.length > 0", timeout=5)
            check(browser.evaluate("spokenAloud")[:1] == ["Read aloud is on."], "the tap speaks at once: %s" %
                  browser.evaluate("spokenAloud"))
            browser.type("4")
            browser.press("Enter")
            try:
                browser.wait_until("spokenAloud.join(' ').includes('8 plus 2')", timeout=5)
            except BrowserError:
                pass
            aloud = browser.evaluate("spokenAloud.join(' ')")
            check("right" in aloud and "8 plus 2" in aloud, "the result and the next problem are spoken: %s" % aloud)
            browser.press("F1")
            browser.wait_until("tallywickPage.phase === 'sheet-done'")
            browser.press("Escape")
            browser.wait_until("tallywickPage.state === 'ended'", timeout=10)
            browser.send("Page.reload")
            time.sleep(0.3)
            browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null")
            check(browser.evaluate("document.getElementById('speech-switch').getAttribute('aria-pressed')") == "true",
                  "read aloud is remembered")
        with Browser() as browser:
            browser.send("Page.enable")
            browser.send("Page.addScriptToEvaluateOnNewDocument",
                         source="delete window.speechSynthesis; delete window.SpeechSynthesisUtterance;")
            open_page(browser, server, SIZES[0])
            tap(browser, "#speech-switch")
            browser.press("x")
            time.sleep(1.0)
            # The first touch also makes the page's audio, which a busy machine can take a while over.
            try:
                browser.wait_until("tallywickPage.spoken.join(' ').includes('2 plus 2')", timeout=5)
            except BrowserError:
                pass
            check(browser.evaluate("tallywickPage.state") == "running", "without a voice the drill runs on")
            check("2 plus 2" in " ".join(spoken(browser)), "and the live region still speaks")
    finally:
        server.close()


def tap(browser, selector):
    box = browser.evaluate(
        "(() => { const r = document.querySelector(%r).getBoundingClientRect();"
        " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
    point = [{"x": box[0], "y": box[1]}]
    browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
    browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


# ---------------------------------------------------------------- focus

FOCUSED = """(() => { const e = document.activeElement;
  return e ? (e.id || e.dataset.code || e.getAttribute('href') || e.tagName) : null; })()"""


def echo_cell(browser, font, expect=None):
    """The glyph in the last column of problem 1's answer (row 8, column 12);
    with `expect`, as soon as it shows that (or after two seconds)."""
    deadline = time.monotonic() + 2
    while True:
        pixels = cell_pixels(browser.screenshot_canvas(), 8, 12)
        glyph = best_glyph(font, pixels, 0)[0]
        shown = " " if glyph in (0, 32, 255) else chr(glyph)
        if expect is None or shown == expect or time.monotonic() > deadline:
            return shown
        time.sleep(0.02)


def case_focus(args):
    """The screen has the focus; Tab visits every control in turn and never
    a keypad key; with any of them focused, digits and Backspace still reach
    the drill, and Enter works the control, not the drill. A link opens apart
    and the drill stays."""
    font = load_font(args.font)
    with PageServer(args.page) as server, Browser() as browser:
        open_page(browser, server, SIZES[2])  # the tablet: keypad and grown-up row shown
        check(browser.evaluate(FOCUSED) == "screen", "the screen has the focus at first")
        browser.press("x")
        browser.wait_until("tallywickPage.phase === 'sheet'")
        visited = []
        for _ in range(16):
            browser.press("Tab")
            focused = browser.evaluate(FOCUSED)
            if focused in visited or focused == "screen":
                break
            visited.append(focused)
            if focused == "BODY":
                continue  # the focus is in the browser's own bar, between the last control and the first
            browser.press("4")
            check(echo_cell(browser, font, "4") == "4", "with %s focused, a digit reaches the drill" % focused)
            browser.press("Backspace")
            check(echo_cell(browser, font, " ") == " ", "with %s focused, Backspace reaches the drill" % focused)
        check(visited[:14] == ["F1", "Space", "Slash", "Escape", "keypad-switch", "speech-switch", "views-open",
                               "views-show-history", "views-show-progress", "views-print", "views-keep",
                               "views-practice", "LICENSE.txt", "FONT-LICENSE.txt"],
              "Tab leads from the screen to the grown-up's row, the switches and the links, never the keypad: %s"
              % visited)
        # A text field and a dialog of the page keep every key.
        browser.evaluate("(() => { const v = document.getElementById('views');"
                         " v.insertAdjacentHTML('beforeend', '<input id=\"field\" aria-label=\"a name\">"
                         "<dialog id=\"box\"><button id=\"inside\">OK</button></dialog>'); })()")
        for focus, what in [("document.getElementById('field').focus()", "a text field"),
                            ("document.getElementById('box').show(); document.getElementById('inside').focus()",
                             "a dialog")]:
            browser.evaluate(focus)
            browser.type("73")
            browser.press("Backspace")
            time.sleep(0.15)
            check(echo_cell(browser, font) == " ", "with %s focused, the drill gets no key" % what)
        check(browser.evaluate("document.getElementById('field').value") == "7", "the field got its keys")
        browser.evaluate("document.getElementById('box').close(); document.getElementById('screen').focus()")
        # Enter on a switch works the switch, and the drill sees no Enter.
        browser.evaluate("document.getElementById('speech-switch').focus()")
        before = spoken(browser)
        browser.press("Enter")
        try:
            browser.wait_until("document.getElementById('speech-switch').getAttribute('aria-pressed') === 'true'",
                               timeout=3)
        except BrowserError:
            pass
        time.sleep(0.8)  # long enough for a judgement to be said, were there one
        check(browser.evaluate("document.getElementById('speech-switch').getAttribute('aria-pressed')") == "true",
              "Enter works the focused switch")
        check(not any("wrong" in t or "right" in t for t in spoken(browser)[len(before):]),
              "and problem 1 is not judged")
        # A tap on the keypad never takes the focus.
        browser.evaluate("document.getElementById('screen').focus()")
        tap(browser, "#keypad button[data-code='Digit7']")
        check(browser.evaluate(FOCUSED) == "screen", "a keypad key leaves the focus on the screen")
        tap(browser, "#grown-up button[data-code='Slash']")
        time.sleep(0.2)  # the tap's click comes a moment later
        check(browser.evaluate(FOCUSED) == "screen", "so does the grown-up's row (%s)" % browser.evaluate(FOCUSED))
        tap(browser, "#keypad-switch")
        time.sleep(0.2)
        check(browser.evaluate(FOCUSED) == "screen", "and a switch (%s)" % browser.evaluate(FOCUSED))
        # Tab, Tab, ..., Enter on the licence link: a new tab, the drill stays.
        browser.evaluate("document.querySelector('footer a').focus()")
        targets = len([t for t in browser.send("Target.getTargets")["targetInfos"] if t["type"] == "page"])
        browser.press("Enter")
        time.sleep(0.5)
        now = len([t for t in browser.send("Target.getTargets")["targetInfos"] if t["type"] == "page"])
        check(now == targets + 1, "the link opens in a tab of its own (%d pages, were %d)" % (now, targets))
        check(browser.evaluate("tallywickPage.state") == "running" and browser.evaluate("location.pathname") == "/",
              "the drill is still there")


# ---------------------------------------------------------------- leaving

def reload_asks(browser):
    """Reloads; True when the browser asked first (the answer: stay)."""
    browser.events.clear()
    browser.post("Page.reload")
    try:
        event = browser.wait_for_event("Page.javascriptDialogOpening", timeout=3)
    except BrowserError:
        return False
    check(event["params"]["type"] == "beforeunload", "the question is the browser's own before-unload prompt")
    browser.send("Page.handleJavaScriptDialog", accept=False)
    return True


def case_leaving(args):
    """The browser asks before leaving during a sheet, and not on the title
    or after the end."""
    with PageServer(args.page) as server, Browser() as browser:
        open_page(browser, server, SIZES[3])
        # A click on the page's text: the page has been used, the title still shows.
        browser.send("Input.dispatchMouseEvent", type="mousePressed", x=5, y=1075, button="left", clickCount=1)
        browser.send("Input.dispatchMouseEvent", type="mouseReleased", x=5, y=1075, button="left", clickCount=1)
        check(not reload_asks(browser), "on the title a reload does not ask")
        browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null")
        browser.press("x")
        browser.wait_until("tallywickPage.phase === 'sheet'")
        check(reload_asks(browser), "during a sheet a reload asks first")
        time.sleep(0.2)
        check(browser.evaluate("tallywickPage.state") == "running" and browser.evaluate("tallywickPage.drills") == 1,
              "told to stay, the sheet goes on")
        browser.press("F1")
        browser.wait_until("tallywickPage.phase === 'sheet-done'")
        browser.press("Escape")
        browser.wait_until("tallywickPage.state === 'ended'", timeout=10)
        check(not reload_asks(browser), "after the end a reload does not ask")


# ---------------------------------------------------------------- keypad

# Every key of the keypad and of the grown-up's row, tapped, against the
# test machine's screens for the same keys at the same moments.
KEYPAD_SCRIPT = [
    ("look", 500, "title"),
    ("tap", 1000, "Start", " "),
    ("look", 1250, "started_empty"),
    ("tap", 1500, "Digit1", "1"), ("tap", 1550, "Digit2", "2"), ("tap", 1600, "Digit3", "3"),
    ("look", 1750, "one_two_three"),
    ("tap", 2000, "Backspace", "\b"),
    ("look", 2250, "taken_back"),
    ("tap", 2500, "Enter", "\r"),   # 12 for 2 + 2: wrong
    ("tap", 3000, "Digit4", "4"), ("tap", 3050, "Digit5", "5"), ("tap", 3100, "Digit6", "6"),
    ("look", 3250, "four_five_six"),
    ("tap", 3500, "Backspace", "\b"), ("tap", 3550, "Backspace", "\b"), ("tap", 3600, "Backspace", "\b"),
    ("tap", 4000, "Digit7", "7"), ("tap", 4050, "Digit8", "8"), ("tap", 4100, "Digit9", "9"), ("tap", 4150, "Digit0", "0"),
    ("look", 4250, "seven_to_zero"),
    ("tap", 4500, "Enter", "\r"),
    # Two taps and two keys with no time between them: in their order.
    ("pair", 5000, ("Digit1", "1"), ("Digit2", "2")),
    ("keys", 5000, "34"),
    ("look", 5250, "in_order"),
    ("tap", 5400, "F1", "F1"),  # 4.4 s into the sheet: well clear of a second's rounding
    ("look", 5750, "stopped"),
    ("tap", 6000, "Space", " "),
    ("look", 6250, "new_sheet"),
    ("tap", 6400, "F1", "F1"),
    ("tap", 7000, "Slash", "/"),
    ("tap", 7500, "Digit2", "2"), ("tap", 7550, "Digit0", "0"),
    ("look", 7750, "largest_sum_typed"),
    ("tap", 8000, "Enter", "\r"),
    ("look", 8250, "largest_sum_set"),
    ("tap", 8400, "F1", "F1"),
    ("tap", 9000, "Escape", "\x1b"),
    ("look", 9500, "ended"),
]


def machine_steps(script):
    steps = []
    for step in script:
        if step[0] == "tap":
            steps.append(("f1", step[1]) if step[3] == "F1" else ("key", step[1], step[3]))
        elif step[0] == "pair":
            steps.extend(("key", step[1], key) for _, key in step[2:])
        elif step[0] == "keys":
            steps.extend(("key", step[1], c) for c in step[2])
        else:
            steps.append(step)
    return steps


def tap_code(page, code):
    selector = "#start" if code == "Start" else "button[data-code='%s']:not(#start)" % code
    if code in ("F1", "Space", "Slash", "Escape"):
        selector = "#grown-up " + selector
    elif code != "Start":
        selector = "#keypad " + selector
    page.tap(selector)


def case_keypad(args):
    font = load_font(args.font)
    expected = expected_screens(args.expected, machine_steps(KEYPAD_SCRIPT))
    with PageServer(args.page) as server, Browser() as browser:
        emulate(browser, 768, 1024, 2, True)
        page = VirtualPage(browser, server, touch=True)
        for step in KEYPAD_SCRIPT:
            page.run_to(step[1])
            if step[0] == "tap":
                tap_code(page, step[2])
            elif step[0] == "pair":
                for code, _ in step[2:]:
                    tap_code(page, code)
            elif step[0] == "keys":
                browser.type(step[2])
            elif step[0] == "look":
                if step[2] == "title":
                    check(browser.evaluate("!document.getElementById('title-line').hidden"),
                          "the title offers the Start key on a touch screen")
                if step[2] == "started_empty":
                    check(browser.evaluate("document.getElementById('title-line').hidden"),
                          "the Start key goes with the title")
                wrong = compare_canvas(browser.screenshot_canvas(), expected[step[2]], font)
                check(not wrong, "at %d ms the canvas shows %s: %d cells differ\n%s" % (
                    step[1], step[2], len(wrong), describe(wrong, font)))
        page.run_to(10500)
        check(browser.evaluate("tallywickPage.state") == "ended", "End (Esc) ended the drill")


# ---------------------------------------------------------------- hidden

def read_clock(browser, font):
    rgba = browser.screenshot_canvas()
    glyphs = [best_glyph(font, cell_pixels(rgba, 2, column), 0)[0] for column in range(56, 63)]
    return int("".join(chr(g) if 48 <= g <= 57 else " " for g in glyphs).split()[0])


def case_hidden(args):
    """A hidden tab wakes not once; shown again, its first frame has the
    right clock."""
    font = load_font(args.font)
    with PageServer(args.page) as server, Browser() as browser:
        open_page(browser, server, SIZES[3])
        browser.press("x")
        time.sleep(1.2)
        own = [t["targetId"] for t in browser.send("Target.getTargets")["targetInfos"] if t["type"] == "page"][0]
        before = read_clock(browser, font)
        seen_at = time.monotonic()
        browser.send("Target.createTarget", url="about:blank")
        browser.wait_until("document.visibilityState === 'hidden'", timeout=5)
        wakes = browser.evaluate("tallywickPage.wakeUps")
        cells = browser.evaluate("tallywickPage.cellsDrawn")
        time.sleep(3.5)
        check(browser.evaluate("tallywickPage.wakeUps") == wakes,
              "hidden, the drill woke %d times" % (browser.evaluate("tallywickPage.wakeUps") - wakes))
        check(browser.evaluate("tallywickPage.cellsDrawn") == cells, "hidden, nothing is drawn")
        browser.send("Target.activateTarget", targetId=own)
        # The clock as the first frame after showing has it.
        shown = browser.evaluate(
            "new Promise((done) => { const look = () => requestAnimationFrame(() => done(document.visibilityState));"
            " if (document.visibilityState === 'visible') look();"
            " else document.addEventListener('visibilitychange', look, { once: true }); })", await_promise=True)
        now = read_clock(browser, font)
        due = before + (time.monotonic() - seen_at)
        check(shown == "visible" and abs(now - due) <= 1.0,
              "shown again, the clock says %d where %.1f s are due" % (now, due))


# ---------------------------------------------------------------- motion and colour

CONTRAST = """(() => {
  const rgb = (text) => (text.match(/[0-9.]+/g) || []).map(Number);
  const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
    .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const background = (e) => { for (; e; e = e.parentElement) { const c = rgb(getComputedStyle(e).backgroundColor);
    if (c.length === 3 || c[3] > 0) return c.slice(0, 3); } return [0, 0, 0]; };
  const shown = (e) => e.getClientRects().length > 0;
  return [...document.querySelectorAll('button, a[href], #hint p, #legend dt, #legend dd, #legend p, footer, .key')]
    .filter(shown).map((e) => { const a = lum(rgb(getComputedStyle(e).color)), b = lum(background(e));
      return [e.id || e.dataset.code || e.tagName, (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)]; });
})()"""


# One cell's 8 x 16 pixels as the canvas holds them, read alone: reading the
# whole canvas takes long enough on a busy machine to fall in step with the
# blink and see one half of it every time.
CELL_PIXELS = """((row, column) => { const x = tallywickPage.screenContext(); const k = x.canvas.width / 640;
  const d = x.getImageData((column - 1) * 8 * k, (row - 1) * 16 * k, 8 * k, 16 * k).data; const out = [];
  for (let y = 0; y < 16; y++) for (let c = 0; c < 8; c++) { const at = (y * k * 8 * k + c * k) * 4;
    out.push(d[at] << 16 | d[at + 1] << 8 | d[at + 2]); }
  return out; })(%d, %d)"""


def cursor_cells(browser, samples):
    seen = []
    for _ in range(samples):
        seen.append(tuple(browser.evaluate(CELL_PIXELS % (25, 25))))
        time.sleep(0.06)
    return seen


def case_motion_and_colour(args):
    """Every text and control of the page's own meets WCAG AA contrast; with
    less motion asked for, the blinking cursor of the "/" input stands
    still, and it blinks without."""
    server = PageServer(args.page)
    try:
        for reduce in (False, True):
            with Browser() as browser:
                browser.send("Emulation.setEmulatedMedia", features=[
                    {"name": "prefers-reduced-motion", "value": "reduce" if reduce else "no-preference"}])
                open_page(browser, server, SIZES[2])
                if not reduce:
                    contrasts = browser.evaluate(CONTRAST)
                    check(len(contrasts) > 20, "the page's texts and controls are all measured (%d)" % len(contrasts))
                    for name, ratio in contrasts:
                        check(ratio >= 4.5, "%s: contrast %.2f, under AA's 4.5" % (name, ratio))
                browser.press("x")
                browser.wait_until("tallywickPage.phase === 'sheet'")
                browser.press("F1")
                browser.wait_until("tallywickPage.phase === 'sheet-done'")
                browser.press("/")
                time.sleep(0.4)
                different = len(set(cursor_cells(browser, 10)))
                if reduce:
                    check(different == 1, "with less motion the cursor stands still (%d looks)" % different)
                else:
                    check(different == 2, "the cursor blinks otherwise (%d looks)" % different)
    finally:
        server.close()


CASES = {
    "motion_and_colour": case_motion_and_colour,
    "layout": case_layout,
    "rotation": case_rotation,
    "words": case_words,
    "read_aloud": case_read_aloud,
    "focus": case_focus,
    "leaving": case_leaving,
    "keypad": case_keypad,
    "hidden": case_hidden,
}


def main():
    return run_case(CASES, "page", "expected", "font", "artefacts")


if __name__ == "__main__":
    sys.exit(main())
