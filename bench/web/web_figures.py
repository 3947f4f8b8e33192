"""Figures of the web page, for the closing notes; nothing here passes or
fails. Run by bench/web/run:

    web_figures.py PAGE_DIR [SECONDS]

The download (wasm and js, gzipped), the time from the address to the title
on the canvas, the processor and wake-ups while a problem waits in a visible
and in a hidden tab (beside a blank page in the same browser), and memory."""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "page"))
from browser import Browser, PageServer  # noqa: E402

DOWNLOAD_BUDGET_KB = 150
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def process_tree(root):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(name))
        except OSError:
            pass
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / CLOCK_TICKS


def proportional_kb(pid):
    """Resident memory with shared pages counted by their share (Pss)."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def is_renderer(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return b"--type=renderer" in f.read()
    except OSError:
        return False


def processor_while(browser, seconds):
    """Per cent of one core that the whole browser uses over `seconds`, and
    the drill's wake-ups a second."""
    pids = process_tree(browser.process.pid)
    counters = "window.tallywickPage ? [tallywickPage.wakeUps, tallywickPage.cellsDrawn] : [0, 0]"
    wakes, cells = browser.evaluate(counters)
    used = cpu_seconds(pids)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    used = cpu_seconds(pids) - used
    wakes_after, cells_after = browser.evaluate(counters)
    return 100 * used / elapsed, (wakes_after - wakes) / elapsed, (cells_after - cells) / elapsed


def open_page(browser, url):
    browser.send("Runtime.enable")
    browser.send("Page.navigate", url=url)
    browser.wait_until("window.tallywickPage && tallywickPage.firstDrawMs !== null")


LAYOUT_SHIFT = """new Promise((done) => { let total = 0;
  new PerformanceObserver((list) => { for (const e of list.getEntries()) if (!e.hadRecentInput) total += e.value; })
    .observe({ type: 'layout-shift', buffered: true });
  setTimeout(() => done(total), 500); })"""


def first_visit(server):
    """What a first visit moves over the wire as the page's server sends it
    (compressed), against the files' own sizes, and how far the layout
    shifts while the page loads, on an emulated phone."""
    with Browser() as browser:
        browser.send("Network.enable")
        browser.send("Emulation.setDeviceMetricsOverride", width=360, height=640, deviceScaleFactor=3, mobile=True)
        open_page(browser, server.url + "?seed=1")
        time.sleep(1)
        shift = browser.evaluate(LAYOUT_SHIFT, await_promise=True)
        sent = {}
        for event in browser.events:
            if event["method"] == "Network.loadingFinished":
                sent[event["params"]["requestId"]] = event["params"]["encodedDataLength"]
        urls = {e["params"]["requestId"]: e["params"]["request"]["url"] for e in browser.events
                if e["method"] == "Network.requestWillBeSent"}
        plain = 0
        for request, url in urls.items():
            name = url.split("?")[0].rsplit("/", 1)[-1] or "index.html"
            path = os.path.join(server_folder(server), name)
            if request in sent and os.path.isfile(path):
                plain += os.path.getsize(path)
        print("first visit as make web-serve sends it: %.1f KB over the wire for %d files (%.1f KB uncompressed);"
              " layout shift while loading on a phone: %.3f" % (sum(sent.values()) / 1024, len(sent), plain / 1024,
                                                                shift))


BLANK_PAGE = """<!doctype html><html lang="en"><head><meta charset="utf-8"><title>blank</title></head><body>
<script>requestAnimationFrame(() => { window.firstFrameMs = performance.now(); });</script></body></html>"""


def title_beside_blank(server, loads=7):
    """The frame that shows the title, from the address, against a blank
    page's first frame: a new browser for each load, the two kinds taken in
    turn, both served by the page's own server from this machine."""
    folder = tempfile.mkdtemp(prefix="tallywick-blank-")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(BLANK_PAGE)
    blank_server = PageServer(folder)
    titles, blanks = [], []
    try:
        for _ in range(loads):
            with Browser() as browser:
                browser.send("Runtime.enable")
                browser.send("Page.navigate", url=blank_server.url)
                blanks.append(browser.wait_until("window.firstFrameMs"))
            with Browser() as browser:
                open_page(browser, server.url + "?seed=1")
                titles.append(browser.wait_until("tallywickPage.titleFrameMs"))
    finally:
        blank_server.close()
        shutil.rmtree(folder, ignore_errors=True)
    title, blank = statistics.median(titles), statistics.median(blanks)
    print("address to the title's frame, new browser each time (served from this machine): median %.0f ms"
          " (%.0f to %.0f); a blank page's first frame %.0f ms (%.0f to %.0f), over %d loads each: %.1f times"
          " (budget 3)" % (title, min(titles), max(titles), blank, min(blanks), max(blanks), loads, title / blank))


def processor_beside_blank(server, seconds, rounds=3):
    """The processor of the whole browser while a problem waits in a visible
    tab, against a blank page's, a new browser for each and the two taken in
    turn, so that what else the machine does falls on both alike; the
    medians. Returns the blank page's figure and its renderers' memory."""
    drills, blanks, blank_kb = [], [], 0
    for _ in range(rounds):
        with Browser() as browser:
            browser.send("Runtime.enable")
            browser.send("Page.navigate", url="about:blank")
            time.sleep(1.5)
            blanks.append(processor_while(browser, seconds)[0])
            blank_kb = sum(proportional_kb(pid) for pid in process_tree(browser.process.pid) if is_renderer(pid))
        with Browser() as browser:
            open_page(browser, server.url + "?seed=1")
            browser.press("x")
            time.sleep(1.5)
            drills.append(processor_while(browser, seconds)[0])
    drill, blank = statistics.median(drills), statistics.median(blanks)
    print("processor while a problem waits in a visible tab, beside a blank page (whole browser, %g s, %d rounds):"
          " median %.2f %% of one core (%s) against %.2f %% (%s): %.2f times (budget 1.3)" % (
              seconds, rounds, drill, ", ".join("%.2f" % v for v in drills), blank,
              ", ".join("%.2f" % v for v in blanks), drill / blank if blank > 0 else float("inf")))
    return blank, blank_kb


def server_folder(server):
    return server.server.RequestHandlerClass.folder


def main():
    page_dir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    wasm = gzipped(os.path.join(page_dir, "tallywick.wasm"))
    js = gzipped(os.path.join(page_dir, "tallywick.js"))
    brotli = sum(os.path.getsize(os.path.join(page_dir, f + ".br")) for f in ["tallywick.wasm", "tallywick.js"]
                 if os.path.isfile(os.path.join(page_dir, f + ".br")))
    rest = sum(gzipped(os.path.join(page_dir, f)) for f in ["index.html", "page.js", "tone.js"])
    print("web page download, wasm and js gzipped: %.1f KB (wasm %.1f KB, js %.1f KB; budget %d KB; as the"
          " build's .br files %.1f KB); the page's own html, script and style add %.1f KB gzipped" % (
              (wasm + js) / 1024, wasm / 1024, js / 1024, DOWNLOAD_BUDGET_KB, brotli / 1024, rest / 1024))

    server = PageServer(page_dir)
    try:
        first_visit(server)
        title_beside_blank(server)

        blank, blank_kb = processor_beside_blank(server, seconds)
        with Browser() as browser:
            open_page(browser, server.url + "?seed=1")
            browser.press("x")
            time.sleep(1.5)
            visible, visible_wakes, visible_cells = processor_while(browser, seconds)
            browser.send("Target.createTarget", url="about:blank")
            time.sleep(1.5)
            hidden_state = browser.evaluate("document.visibilityState")
            hidden, hidden_wakes, _ = processor_while(browser, seconds)
            browser.send("Performance.enable")
            metrics = {m["name"]: m["value"] for m in browser.send("Performance.getMetrics")["metrics"]}
            renderers = [pid for pid in process_tree(browser.process.pid) if is_renderer(pid)]
            renderer_kb = sum(proportional_kb(pid) for pid in renderers)
            print("processor while a problem waits, clock running (whole browser, %g s): visible tab %.2f %% of one core,"
                  " %.1f wake-ups and %.1f cells drawn a second; %s tab %.2f %%, %.1f wake-ups a second" % (
                      seconds, visible, visible_wakes, visible_cells, hidden_state, hidden, hidden_wakes))
            module_mb = browser.evaluate("tallywickPage.moduleMemoryBytes") / 1048576
            print("memory: JavaScript heap %.1f MB used; the module's memory %.0f MB (fixed, it does not grow);"
                  " the renderer processes %.0f MB (Pss, the drill's tab and a blank one), against %.0f MB for a"
                  " blank page alone" % (metrics.get("JSHeapUsedSize", 0) / 1e6, module_mb, renderer_kb / 1024,
                                         blank_kb / 1024))
    finally:
        server.close()


if __name__ == "__main__":
    main()
