"""The page's views for grown-ups in headless Chromium, used as a parent uses
them: sheets played with the keyboard, the History, Progress and Print views
opened with clicks, files exported through the browser's downloads and
imported through its file input, and what they show read back through
Chromium itself (the page's DOM, its accessibility tree, its print to PDF)
and through poppler's pdftotext and pdfinfo.

    views_test.py --page DIR --program TALLYWICK CASE

CASE is one of: reload, export_import, two_tabs, no_storage, keep_off, delete, practice, print, progress,
controls."""

import base64
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import time

import websocket

from browser import Browser, PageServer, case_arguments, check, verdict

CSV_COLUMNS = ["child", "started", "seed", "sheet", "largest_sum", "problem", "first", "second", "typed", "right",
               "seconds", "clock_stopped"]


class Tab(Browser):
    """Another tab of the same browser, in a window of its own so that both
    are shown at once (a tab behind another has its timers slowed): its own
    DevTools connection, the profile and its storage shared with the first."""

    def __init__(self, browser):  # pylint: disable=super-init-not-called
        with open(os.path.join(browser.profile, "DevToolsActivePort")) as f:
            port = int(f.read().split()[0])
        target = browser.send("Target.createTarget", url="about:blank", newWindow=True)["targetId"]
        self.socket = websocket.create_connection("ws://127.0.0.1:%d/devtools/page/%s" % (port, target),
                                                  timeout=30, suppress_origin=True)
        self.events = []
        self.next_id = 0
        self.profile = browser.profile

    def close(self):
        self.socket.close()


def open_page(browser, server, query="?seed=1"):
    browser.send("Runtime.enable")
    browser.send("Page.enable")
    browser.send("Page.navigate", url=server.url + query)
    browser.wait_until("window.tallywickPage && tallywickPage.state === 'running' && window.tallywickViews")


def play_sheet(browser, answers="1", leave_title=True):
    """The title left with a key that is no digit, then every problem answered
    with `answers` and Enter: twelve judged answers and the sheet's end."""
    if leave_title:
        browser.press("x")
    # Between sheets the page's title is the drill's own; at the end of one it
    # names the keys.
    browser.wait_until("!document.title.includes('Space: new sheet')")
    for _ in range(12):
        browser.type(answers)
        browser.press("Enter")
    # The tunes of twelve answers are more than the drill queues at once, so
    # it judges them at the tunes' pace.
    browser.wait_until("document.title.includes('Space: new sheet')", timeout=60)
    settle(browser)


def settle(browser):
    """Every record handed to the page's store is written."""
    browser.evaluate("TallywickHistory.settled().then(() => true)", await_promise=True)


def kept(browser, child="child"):
    return browser.evaluate("TallywickHistory.read(%s).then((k) => ({ sheets: k.length,"
                            " answers: k.reduce((n, s) => n + s.answers.length, 0), ends: k.map((s) => s.end) }))"
                            % json.dumps(child), await_promise=True)


def open_view(browser, name):
    """Opens the view `name` (history, progress) with a click, as a person does,
    and waits for it to be filled."""
    expanded = browser.evaluate("document.getElementById('views-show-%s').getAttribute('aria-expanded')" % name)
    if expanded != "true":
        browser.evaluate("document.getElementById('views-show-%s').click()" % name)
    browser.evaluate("tallywickViews.refreshed().then(() => true)", await_promise=True)


def view_text(browser, name):
    return browser.evaluate("document.getElementById('views-%s').innerText" % name)


def table_rows(browser, selector):
    return browser.evaluate("[...document.querySelectorAll('%s tbody tr')].map((r) =>"
                            " [...r.cells].map((c) => c.textContent))" % selector)


def click(browser, selector):
    browser.evaluate("document.querySelector(%s).click()" % json.dumps(selector))


def export_csv(browser, folder):
    """The history as the page's Export button downloads it, into a folder of
    its own (the browser may write over a file of the same name)."""
    folder = tempfile.mkdtemp(dir=folder)
    browser.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)
    before = set(os.listdir(folder))
    click(browser, "#views-export")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        new = [n for n in set(os.listdir(folder)) - before if not n.endswith(".crdownload")]
        if new:
            time.sleep(0.2)
            with open(os.path.join(folder, new[0]), "rb") as f:
                return new[0], f.read()
        time.sleep(0.05)
    raise AssertionError("no download from Export: %s, %s" % (sorted(os.listdir(folder)), browser.evaluate(
        "document.getElementById('views-import-result').textContent")))


def import_csv(browser, path):
    """A file chosen in the page's Import, through the file input itself."""
    browser.evaluate("window.importDone = false; document.getElementById('views-import-result').textContent = '';"
                     " 0")
    root = browser.send("DOM.getDocument")["root"]["nodeId"]
    node = browser.send("DOM.querySelector", nodeId=root, selector="#views-import-file")["nodeId"]
    browser.send("DOM.setFileInputFiles", files=[path], nodeId=node)
    browser.wait_until("(() => { const t = document.getElementById('views-import-result').textContent;"
                       " return t && !t.startsWith('Importing'); })()")
    browser.evaluate("tallywickViews.refreshed().then(() => true)", await_promise=True)
    return browser.evaluate("document.getElementById('views-import-result').textContent")


def csv_rows(data):
    return list(csv.DictReader(io.StringIO(data.decode("utf-8"))))


# ---------------------------------------------------------------- cases

def case_reload(args, server):
    """What was judged is there after a reload, in the store and in the view,
    and the sheet's end with it."""
    with Browser() as browser:
        open_page(browser, server)
        play_sheet(browser)
        browser.press("Escape")  # the sheet's end is written as the drill ends
        browser.wait_until("tallywickPage.state === 'ended'")
        browser.evaluate("TallywickHistory.settled().then(() => true)", await_promise=True)
        browser.send("Page.reload")
        time.sleep(0.5)
        browser.wait_until("window.tallywickPage && tallywickPage.state === 'running' && window.tallywickViews")
        now = kept(browser)
        check(now["sheets"] == 1 and now["answers"] == 12, "after a reload one sheet of 12 answers is kept: %s" % now)
        check(now["ends"] == ["all-judged"], "the sheet is kept as ended with all judged: %s" % now["ends"])
        open_view(browser, "history")
        rows = table_rows(browser, "#views-sheets")
        check(len(rows) == 1, "the History view shows one sheet: %s" % rows)
        if rows:
            check(rows[0][2] == "10" and rows[0][3] in [str(n) for n in range(13)],
                  "its largest sum 10 and a score of 12: %s" % rows[0])
        text = view_text(browser, "history")
        check("kept in this browser" in text, "the view says where the history is kept: %r" % text)
        summary = dict(browser.evaluate("[...document.querySelectorAll('#views-summary dt')].map((t) =>"
                                        " [t.textContent, t.nextElementSibling.textContent])"))
        check(summary.get("Last 7 days") == "1 sheet on 1 day", "the summary counts the sheet: %s" % summary)
        if rows:
            check(summary.get("Best score") == rows[0][3] + " of 12" and summary.get("Best time") == rows[0][4] +
                  (" second" if rows[0][4] == "1" else " seconds"), "the sheet's score and time are the best: %s" % summary)
        # A second sheet after the reload comes after the first.
        play_sheet(browser)
        check(kept(browser)["sheets"] == 2, "a sheet after the reload is kept beside the first")
        open_view(browser, "history")
        check(len(table_rows(browser, "#views-sheets")) == 2, "the view follows the new sheet")


def case_export_import(args, server):
    """Exported from one profile, imported into an empty one, exported again:
    the same CSV. Imported again: nothing taken twice. A bad file: refused
    line by line, nothing kept changed."""
    folder = tempfile.mkdtemp(prefix="tallywick-views-")
    with Browser() as first:
        open_page(first, server)
        play_sheet(first, "1")
        first.press(" ")
        time.sleep(0.2)
        play_sheet(first, "12", leave_title=False)
        open_view(first, "history")
        name, exported = export_csv(first, folder)
    check(name.endswith(".csv"), "the download is a CSV file: %s" % name)
    rows = csv_rows(exported)
    check(len(rows) == 24, "the export has a row for each of the 24 answers: %d" % len(rows))
    if rows:
        check(all(c in rows[0] for c in CSV_COLUMNS), "the export has the history's columns: %s" % list(rows[0]))
        check({r["sheet"] for r in rows} == {"1", "2"} and {r["typed"] for r in rows} == {"1", "12"},
              "the rows are the two sheets' answers as typed")
    path = os.path.join(folder, "exported.csv")
    with open(path, "wb") as f:
        f.write(exported)
    # The program takes the page's export as one of its own history files.
    report = os.path.join(folder, "class.pdf")
    made = subprocess.run([args.program, "--report", report, "--from-csv", path], capture_output=True, text=True)
    check(made.returncode == 0 and "child" in pdf_text(report),
          "the program reads the page's export as its own CSV: %s" % made.stderr.strip())

    with Browser() as second:
        open_page(second, server)
        open_view(second, "history")
        check(len(table_rows(second, "#views-sheets")) == 0, "an empty profile has no history")
        said = import_csv(second, path)
        check("24 rows taken, 0 skipped" in said, "all 24 rows taken: %r" % said)
        _, again = export_csv(second, folder)
        check(again == exported, "exported again, the same CSV (%d bytes, %d before)" % (len(again), len(exported)))
        said = import_csv(second, path)
        check("0 rows taken, 24 skipped" in said and "24 already kept" in said,
              "imported twice, nothing is taken twice: %r" % said)

        # An addend that is no number, a line cut short, and one good row of
        # a sheet not kept yet: the good one taken, the others named by line.
        lines = exported.decode("utf-8").split("\r\n")
        header, body = lines[0], [line for line in lines[1:] if line]
        first_at = header.split(",").index("first")
        bad = body[0].split(",")
        bad[first_at] = "seven"
        good = csv_rows(exported)[1]
        good["started"] = good["started"].replace(good["started"][:4], str(int(good["started"][:4]) - 1), 1)
        out = io.StringIO()
        writer = csv.DictWriter(out, fieldnames=header.split(","), lineterminator="\r\n")
        writer.writerow(good)
        mixed = "\r\n".join([header, ",".join(bad), body[2][:len(body[2]) // 2]]) + "\r\n" + out.getvalue()
        bad_path = os.path.join(folder, "mixed.csv")
        with open(bad_path, "w", encoding="utf-8", newline="") as f:
            f.write(mixed)
        said = import_csv(second, bad_path)
        check("1 row taken, 2 skipped" in said and "line 2" in said and "line 3" in said,
              "the good row taken, the bad lines named by line: %r" % said)
        _, after = export_csv(second, folder)
        after_rows = csv_rows(after)
        check(len(after_rows) == 25 and all(row in after_rows for row in csv_rows(exported)),
              "every row kept before the bad file is kept as it was, beside the one taken")

        other_path = os.path.join(folder, "other.csv")
        with open(other_path, "w") as f:
            f.write("name,phone\r\nAnn,123\r\n")
        said = import_csv(second, other_path)
        check("not imported" in said, "another program's file is refused as a whole: %r" % said)
        huge_path = os.path.join(folder, "huge.csv")
        with open(huge_path, "wb") as f:
            f.write(exported[:exported.index(b"\r\n") + 2])
            f.truncate(50 * 1024 * 1024)
        said = import_csv(second, huge_path)
        check("not imported" in said and "MB" in said, "a file of 50 MB is refused: %r" % said)
        _, last = export_csv(second, folder)
        check(last == after, "refused files change nothing kept")


def case_two_tabs(args, server):
    """Two tabs of the same browser drill at once: every answer of both is
    kept, each under its own sheet."""
    with Browser() as browser:
        open_page(browser, server, "?seed=1")
        open_view(browser, "history")
        other = Tab(browser)
        try:
            open_page(other, server, "?seed=2")
            for tab in (browser, other):
                tab.press("x")
            # Answer for answer, in turn, so the writes of the two interleave.
            for k in range(12):
                for tab, typed in ((browser, "1"), (other, "2")):
                    tab.type(typed)
                    tab.press("Enter")
            for tab in (browser, other):
                tab.wait_until("document.title.includes('Space: new sheet')", timeout=60)
                settle(tab)
            for tab in (browser, other):
                now = kept(tab)
                check(now["sheets"] == 2 and now["answers"] == 24,
                      "both tabs' sheets and all 24 answers are kept: %s" % now)
            answers = browser.evaluate("TallywickHistory.read('child').then((k) => k.flatMap((s) =>"
                                       " s.answers.map((a) => [s.seed, a[3]])))", await_promise=True)
            check(sorted({(a[0], a[1]) for a in answers}) == [(1, "1"), (2, "2")],
                  "each answer stands under its own tab's sheet: %s" % sorted({(a[0], a[1]) for a in answers}))
            # The view open in the first tab follows the other's writes too.
            browser.wait_until("document.querySelectorAll('#views-sheets tbody tr').length === 2", timeout=10)
        finally:
            other.close()


def set_child(browser, name):
    """The name typed into the History view's Child field, as a person does."""
    browser.evaluate("(() => { const field = document.getElementById('views-child'); field.value = %s;"
                     " field.dispatchEvent(new Event('change')); })()" % json.dumps(name))
    browser.evaluate("tallywickViews.refreshed().then(() => true)", await_promise=True)


def case_delete(args, server):
    """Delete asks first; kept, nothing changes; confirmed, everything of that
    child goes and nothing of another child."""
    with Browser() as browser:
        open_page(browser, server)
        open_view(browser, "history")
        set_child(browser, "Ann")
        play_sheet(browser)
        # A name typed in holds from the next sheet, which Space starts.
        set_child(browser, "Bo")
        browser.press(" ")
        play_sheet(browser, leave_title=False)
        check(kept(browser, "Ann")["answers"] == 12 and kept(browser, "Bo")["answers"] == 12,
              "each child's sheet is kept under the name the page gave as it started")
        set_child(browser, "Ann")
        click(browser, "#views-delete")
        check(browser.evaluate("document.getElementById('views-delete-dialog').open"), "Delete asks first")
        check("Ann" in browser.evaluate("document.getElementById('views-delete-words').textContent"),
              "the question names the child")
        click(browser, "#views-delete-no")
        check(not browser.evaluate("document.getElementById('views-delete-dialog').open"), "Keep it closes it")
        settle(browser)
        check(kept(browser, "Ann")["answers"] == 12, "kept, nothing is deleted")
        click(browser, "#views-delete")
        click(browser, "#views-delete-yes")
        browser.wait_until("document.getElementById('views-import-result').textContent.includes('deleted')")
        check(kept(browser, "Ann") == {"sheets": 0, "answers": 0, "ends": []}, "everything of Ann is deleted")
        check(kept(browser, "Bo")["answers"] == 12, "nothing of Bo is")
        open_view(browser, "history")
        check(len(table_rows(browser, "#views-sheets")) == 0, "the view shows Ann's history gone")


def case_names(args, server):
    """A name the program would refuse is made one it takes, in the field
    itself, and the drill keeps the sheet under the name the field shows."""
    with Browser() as browser:
        open_page(browser, server)
        open_view(browser, "history")
        field = "document.getElementById('views-child').value"
        for typed, shown in [("=1+1", "1+1"), ("@Ann", "Ann"), (" -- Bo", "Bo"), ("   ", "child"),
                             ("Ann-Marie", "Ann-Marie")]:
            set_child(browser, typed)
            check(browser.evaluate(field) == shown, "%r is shown as %r: %r" % (typed, shown, browser.evaluate(field)))
        set_child(browser, "+Cy")
        play_sheet(browser)
        check(kept(browser, "Cy")["answers"] == 12, "the sheet is kept under the name shown: %s" % kept(browser, "Cy"))


def reload_page(browser):
    browser.send("Page.reload")
    time.sleep(0.5)
    browser.wait_until("window.tallywickPage && tallywickPage.state === 'running' && window.tallywickViews")


def last_sheet(browser):
    """[first, second, right, practice] of each answer of the latest sheet."""
    return browser.evaluate("TallywickHistory.read('child').then((k) => k[k.length - 1].answers.map((a) =>"
                            " [a[1], a[2], a[4], a[6]]))", await_promise=True)


def case_practice(args, server):
    """With "Practise missed sums" the next drill's sheet brings back one sum
    the child missed and sums never asked, marked as practice; off, the seed's
    sheet is as ever."""
    with Browser() as browser:
        open_page(browser, server)
        play_sheet(browser, "1")
        ordinary = last_sheet(browser)
        missed = {(a[0], a[1]) for a in ordinary if not a[2]}
        check(len(missed) >= 4 and not any(a[3] for a in ordinary), "the first sheet leaves missed sums: %s" % missed)
        check(browser.evaluate("document.getElementById('views-practice').checked") is False, "practice is off at first")
        click(browser, "#views-practice")
        reload_page(browser)
        check(browser.evaluate("document.getElementById('views-practice').checked") is True, "the switch is remembered")
        play_sheet(browser, "1")
        practised = last_sheet(browser)
        marked = [(a[0], a[1]) for a in practised if a[3]]
        asked = {(a[0], a[1]) for a in ordinary}
        check(len(marked) == 4, "the sheet carries four practice sums: %s" % marked)
        check(len([fact for fact in marked if fact in missed]) == 1, "one of them was missed before: %s, %s" % (
            marked, missed))
        check(all(fact in missed or fact not in asked for fact in marked),
              "the others were never asked: %s, %s" % (marked, asked))
        check(len(set(marked)) == len(marked), "a practised sum stands once on the sheet")
        click(browser, "#views-practice")
        reload_page(browser)
        play_sheet(browser, "1")
        again = last_sheet(browser)
        check([(a[0], a[1]) for a in again] == [(a[0], a[1]) for a in ordinary] and not any(a[3] for a in again),
              "switched off, the seed's first sheet is the ordinary one again")


# How a browser can fail to keep anything: (name, script run before the
# page, words the History view must say).
NO_STORAGE = [
    ("no IndexedDB", "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });",
     "private window"),
    ("storage refused", "IDBFactory.prototype.open = function () {"
     " throw new DOMException('refused', 'SecurityError'); };", "private window"),
    ("over its quota", "IDBObjectStore.prototype.add = function () {"
     " throw new DOMException('full', 'QuotaExceededError'); };", "full"),
]


def case_no_storage(args, server):
    """Without storage the drill runs, and the History view says the history
    is off and why."""
    for name, script, words in NO_STORAGE:
        with Browser() as browser:
            browser.send("Page.enable")
            browser.send("Page.addScriptToEvaluateOnNewDocument", source=script)
            open_page(browser, server)
            play_sheet(browser)
            check(browser.evaluate("tallywickPage.state") == "running", "%s: the drill runs on" % name)
            browser.press("Escape")
            browser.wait_until("tallywickPage.state === 'ended'")
            check(browser.evaluate("tallywickPage.exitStatus") == 0, "%s: the drill ends as usual" % name)
            open_view(browser, "history")
            text = view_text(browser, "history")
            check("history is off" in text and words in text, "%s: the view says why: %r" % (name, text))


def case_keep_off(args, server):
    """The switch off keeps nothing, and is remembered."""
    with Browser() as browser:
        open_page(browser, server)
        click(browser, "#views-keep")
        check(browser.evaluate("document.getElementById('views-keep').checked") is False, "the switch is off")
        play_sheet(browser)
        check(kept(browser)["answers"] == 0, "nothing is kept while the switch is off")
        browser.send("Page.reload")
        time.sleep(0.5)
        browser.wait_until("window.tallywickPage && tallywickPage.state === 'running' && window.tallywickViews")
        check(browser.evaluate("document.getElementById('views-keep').checked") is False,
              "the switch stays off after a reload")
        open_view(browser, "history")
        check("Keep history is off" in view_text(browser, "history"), "the view says the switch is off")
        click(browser, "#views-keep")
        play_sheet(browser)
        check(kept(browser)["answers"] == 12, "turned on again, the next sheet is kept")


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    fields = dict(line.split(":", 1) for line in info.splitlines() if ":" in line)
    return int(fields["Pages"]), fields["Page size"].strip()


def words_by_page(text):
    return [page.split() for page in text.split("\f") if page.strip()]


def case_print(args, server):
    """The Print dialog's sheets, printed by Chromium to PDF: the program's
    own sheets of the seed, page for page, and nothing of the page's chrome."""
    folder = tempfile.mkdtemp(prefix="tallywick-print-")
    with Browser() as browser:
        open_page(browser, server, "?seed=42")
        browser.evaluate("window.printed = 0; window.print = () => { window.printed += 1; }; 0")
        play_sheet(browser)  # the screen now shows sheet 1: Print goes on from sheet 2
        click(browser, "#views-print")
        check(browser.evaluate("document.getElementById('views-print-dialog').open"), "Print opens its dialog")
        what = browser.evaluate("document.getElementById('views-print-what').textContent")
        check("seed 42" in what and "sheet 2" in what and "10" in what, "the dialog names the seed and sheets: %r" % what)
        check(browser.evaluate("document.getElementById('views-print-count').value") == "1", "1 sheet by default")
        browser.evaluate("document.getElementById('views-print-count').value = '2'; 0")
        click(browser, "#views-paper-a4")
        click(browser, "#views-print-go")
        browser.wait_until("window.printed === 1")
        check(not browser.evaluate("document.getElementById('views-print-dialog').open"), "the dialog closes")
        pdf = browser.send("Page.printToPDF", preferCSSPageSize=True, printBackground=False)["data"]
        # Large print: the same sheet on two pages, then its key.
        browser.evaluate("tallywickViews.printSheets(1, 'a4', true)", await_promise=True)
        large = browser.send("Page.printToPDF", preferCSSPageSize=True, printBackground=False)["data"]
    large_pdf = os.path.join(folder, "large.pdf")
    with open(large_pdf, "wb") as f:
        f.write(base64.b64decode(large))
    program_large = os.path.join(folder, "program-large.pdf")
    subprocess.run([args.program, "--print", program_large, "--seed", "42", "--sheets", "2", "--paper", "a4",
                    "--large"], capture_output=True, check=True)
    large_words = words_by_page(pdf_text(large_pdf))
    program_large_words = words_by_page(pdf_text(program_large))
    check(len(large_words) == 3 and large_words[:2] == program_large_words[2:4],
          "large print: sheet 2 on the program's two pages, then its key:\n%s\n%s" % (
              large_words[:2], program_large_words[2:4]))
    page_pdf = os.path.join(folder, "page.pdf")
    with open(page_pdf, "wb") as f:
        f.write(base64.b64decode(pdf))
    program_pdf = os.path.join(folder, "program.pdf")
    made = subprocess.run([args.program, "--print", program_pdf, "--seed", "42", "--sheets", "3", "--paper", "a4"],
                          capture_output=True, text=True)
    if not check(made.returncode == 0, "the program prints the same seed: %s" % made.stderr):
        return
    page_words = words_by_page(pdf_text(page_pdf))
    program_words = words_by_page(pdf_text(program_pdf))
    pages, size = pdf_pages(page_pdf)
    check("(A4)" in size, "the page prints on A4: %s" % size)
    check(len(page_words) >= 3 and pages == len(page_words), "two sheets and the key: %d pages" % pages)
    # Sheets 2 and 3 of the program's run are the page's two sheets.
    check(page_words[:2] == program_words[1:3],
          "the printed sheets are the program's sheets 2 and 3 of seed 42:\n%s\n%s" % (
              page_words[:2], program_words[1:3]))
    joined = " ".join(" ".join(w) for w in page_words)
    check("seed 42, sheet 2" in joined and "seed 42, sheet 3" in joined, "each sheet names its seed and number")
    for chrome in ["Keep history", "Backspace", "MIT", "Tallywick: type", "Print sheets"]:
        check(chrome not in joined, "nothing of the page's chrome is printed: %r" % chrome)


def case_progress(args, server):
    """The Progress view: the map as inline SVG with a titled cell for each
    sum, and the same facts in a table."""
    with Browser() as browser:
        open_page(browser, server)
        open_view(browser, "progress")
        play_sheet(browser, "1")
        open_view(browser, "progress")
        cells = browser.evaluate("[...document.querySelectorAll('#views-pictures svg rect title')]"
                                 ".map((t) => t.textContent)")
        rows = table_rows(browser, "#views-facts")
        check(len(cells) >= 12, "the map has titled cells: %d" % len(cells))
        check(len(rows) == len(cells), "the table has a row for each cell of the map: %d rows, %d cells" % (
            len(rows), len(cells)))
        titled = {c.split(":")[0] for c in cells}
        listed = {r[0] for r in rows}
        check(titled == listed, "the same sums in the map and the table")
        states = {r[1] for r in rows}
        check("missed" in states and "not seen" in states, "answered wrong and not asked are told apart: %s" % states)
        check(browser.evaluate("document.querySelectorAll('#views-pictures svg').length") >= 2,
              "the map and the chart are both shown")
        chart = table_rows(browser, "#views-chart-sheets")
        check(len(chart) == 1 and chart[0][2] == "10", "the chart's one sheet is in its table too: %s" % chart)


def named_controls(browser):
    """(role, name) of every control Chromium's accessibility tree shows."""
    tree = browser.send("Accessibility.getFullAXTree")["nodes"]
    roles = {"button", "checkbox", "textbox", "spinbutton", "radio", "combobox"}
    return [(n["role"]["value"], n.get("name", {}).get("value", "")) for n in tree
            if not n.get("ignored") and n.get("role", {}).get("value") in roles]


def check_named(named, wanted, where):
    check(len(named) >= len(wanted), "%s: the accessibility tree has the controls: %s" % (where, named))
    for role, name in named:
        check(name.strip() != "", "%s: a %s without a name" % (where, role))
    for name in wanted:
        check(any(n.strip() == name for _, n in named), "%s: a control named %r" % (where, name))


def case_controls(args, server):
    """Every control of the views is at least 44 x 44 CSS px and has a name
    that Chromium's accessibility tree gives it."""
    with Browser() as browser:
        open_page(browser, server)
        play_sheet(browser)
        open_view(browser, "history")
        check_named(named_controls(browser), ["Keep history", "History", "Progress", "Print sheets", "Export CSV",
                                              "Import CSV", "Child", "Delete this child's history"], "the views")
        click(browser, "#views-print")
        # The dialog is modal: the rest of the page is out of reach meanwhile.
        check_named(named_controls(browser), ["Sheets", "A4", "Letter", "Print", "Cancel"], "the print dialog")
        sizes = browser.evaluate(
            "[...document.querySelectorAll('#views button:not([hidden]), #views input[type=text],"
            " #views .views-switch, #views summary, #views-print-dialog button, #views-print-dialog .views-choice,"
            " #views-print-dialog input[type=number]')]"
            ".filter((e) => e.offsetParent !== null)"
            ".map((e) => { const r = e.getBoundingClientRect(); return [e.id || e.textContent, r.width, r.height]; })")
        click(browser, "#views-print-cancel")
        open_view(browser, "progress")
        sizes += browser.evaluate(
            "[...document.querySelectorAll('#views-progress summary')].map((e) => {"
            " const r = e.getBoundingClientRect(); return [e.textContent, r.width, r.height]; })")
        check(len(sizes) >= 9, "the controls are found: %d" % len(sizes))
        for name, width, height in sizes:
            check(width >= 44 and height >= 44, "%r is %g x %g CSS px" % (name, width, height))


CASES = {
    "reload": case_reload,
    "export_import": case_export_import,
    "two_tabs": case_two_tabs,
    "no_storage": case_no_storage,
    "keep_off": case_keep_off,
    "delete": case_delete,
    "names": case_names,
    "practice": case_practice,
    "print": case_print,
    "progress": case_progress,
    "controls": case_controls,
}


def main():
    args = case_arguments(CASES, "page", "program")
    with PageServer(args.page) as server:
        CASES[args.case](args, server)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
