"""The page's views for grown-ups in headless Chromium, used as a parent uses
them: sheets played with the keyboard, the History, Progress and Print views
opened with clicks, files exported through the browser's downloads and
imported through its file input, and what they show read back through
Chromium itself (the page's DOM, its accessibility tree, its print to PDF)
and through poppler's pdftotext and pdfinfo.

    views_test.py --page DIR --program TALLYWICK CASE

CASE is one of: reload, export_import, two_tabs, no_storage, keep_off, delete, practice, print, progress,
controls, at_hand, print_title, export_name, delete_focus, slow_after_reload,
closed_tab."""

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
            # What the Progress view made of the other tab's sheet, handed over
            # alone, is what it makes of everything read anew.
            followed = fact_states(browser)
            facts = table_rows(browser, "#views-facts")
            browser.evaluate("new BroadcastChannel('tallywick-history').postMessage('changed'); 0")
            browser.wait_until("TallywickHistory.epoch() > 0", timeout=5)
            check(fact_states(browser) == followed and table_rows(browser, "#views-facts") == facts,
                  "the progress after the other tab's sheet is the progress read anew: %s" % followed)
            check(sum(int(row[2]) for row in facts) == 24, "it counts both tabs' answers: %s" % facts)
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
        # The legend says every state the map can show, in the map's own words, each with its rule.
        legend = browser.evaluate("[...document.querySelectorAll('#views-legend tr')].map((r) =>"
                                  " [r.cells[0].textContent, r.cells[1].textContent])")
        names = [name for name, _ in legend]
        check(names == ["known", "right once", "slow", "missed", "not seen"] and all(rule for _, rule in legend),
              "the legend names each state with its rule: %s" % legend)
        check(states <= set(names), "every state of the table is in the legend: %s" % states)
        thinking = browser.evaluate("document.getElementById('views-thinking-time').textContent")
        check("2 s" in thinking, "the legend says the thinking time's numbers: %r" % thinking)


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


# ---------------------------------------------------------------- at hand

# Phones upright: (name, width, height, device pixel ratio).
PHONES = [("phone 390 x 844", 390, 844, 3), ("phone 360 x 640", 360, 640, 3)]

# Where an element lies, whether it is shown, and whether anything in it or
# on the page reaches past the page's width (a sideways scroll).
PLACE = """((selector) => {
  const e = document.querySelector(selector);
  if (!e) return null;
  const r = e.getBoundingClientRect();
  const view = [document.documentElement.clientWidth, innerHeight];  // without a scroll bar
  let wide = [];
  for (const inner of document.querySelectorAll('#views-dialog *, #views-print-dialog *')) {
    if (!inner.getClientRects().length) continue;
    const b = inner.getBoundingClientRect();
    if (b.right > view[0] + 0.5 || b.left < -0.5) wide.push((inner.id || inner.tagName) + ' ' + b.left + '..' + b.right);
    if (inner.scrollWidth > inner.clientWidth + 1 && getComputedStyle(inner).overflowX !== 'visible')
      wide.push((inner.id || inner.tagName) + ' scrolls ' + inner.scrollWidth + ' > ' + inner.clientWidth);
  }
  return { box: [r.left, r.top, r.width, r.height], view, shown: e.getClientRects().length > 0,
    pageWidth: document.scrollingElement.scrollWidth, wide: wide.slice(0, 5) };
})(%s)"""


def emulate_phone(browser, width, height, ratio):
    browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio, mobile=True)
    browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)


def tap(browser, selector):
    """A finger's tap on the middle of what `selector` names."""
    x, y, w, h = browser.evaluate(PLACE % json.dumps(selector))["box"]
    point = [{"x": x + w / 2, "y": y + h / 2}]
    browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
    browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def check_in_view(browser, selector, where, whole=False):
    """`selector` is shown and begins in the screenful (or lies wholly in
    it), and nothing reaches sideways past the page."""
    place = browser.evaluate(PLACE % json.dumps(selector))
    if not check(place is not None and place["shown"], "%s: %s is shown" % (where, selector)):
        return
    (x, y, w, h), (vw, vh) = place["box"], place["view"]
    bottom = y + h if whole else y + min(h, 44)
    check(x >= -0.5 and y >= -0.5 and x + w <= vw + 0.5 and bottom <= vh + 0.5,
          "%s: %s lies in the screenful %s: %s" % (where, selector, place["view"], place["box"]))
    check(place["pageWidth"] <= vw and not place["wide"],
          "%s: nothing reaches past the width of %d: page %d, %s" % (where, vw, place["pageWidth"], place["wide"]))


def case_at_hand(args, server):
    """On a phone the views are one tap away: the control in the first
    screenful opens them, each view comes into view, and their tables fit the
    phone's width as cards; the keys' list stays below the screenful. On a
    laptop the control stays within the column beside the screen."""
    for name, width, height, ratio in PHONES:
        with Browser() as browser:
            emulate_phone(browser, width, height, ratio)
            open_page(browser, server)
            browser.evaluate("window.print = () => {}; 0")
            play_sheet(browser)
            legend = browser.evaluate(PLACE % json.dumps("#legend"))
            check(legend["box"][1] >= height, "%s: the keys' list stays below the screenful: %s" % (
                name, legend["box"]))
            check_in_view(browser, "#views-open", name, whole=True)
            tap(browser, "#views-open")
            check(browser.evaluate("document.getElementById('views-dialog').open"), "%s: the control opens the views"
                  % name)
            browser.evaluate("tallywickViews.refreshed().then(() => true)", await_promise=True)
            check_in_view(browser, "#views-sheets tbody tr", name)
            rows = table_rows(browser, "#views-sheets")
            check(len(rows) == 1 and rows[0][5] == "1" and rows[0][6] == "1",
                  "%s: the History opens at once, its sheet with seed 1 and number 1: %s" % (name, rows))
            tap(browser, "#views-show-progress")
            browser.evaluate("tallywickViews.refreshed().then(() => true)", await_promise=True)
            check_in_view(browser, "#views-progress-status", name)
            check_in_view(browser, "#views-pictures svg", name)
            browser.evaluate("document.getElementById('views-chart-box').open = true;"
                             " document.getElementById('views-facts-box').open = true; 0")
            check_in_view(browser, "#views-progress", name)
            tap(browser, "#views-print")
            check_in_view(browser, "#views-print-dialog", name, whole=True)
            tap(browser, "#views-print-cancel")
            tap(browser, "#views-close")
            check(not browser.evaluate("document.getElementById('views-dialog').open"), "%s: Close closes the views"
                  % name)
            settled_close = "new Promise((done) => setTimeout(() => done(true), 50))"
            browser.evaluate(settled_close, await_promise=True)  # the dialog's close event comes after
            check(browser.evaluate("document.getElementById('views').closest('#more') !== null"),
                  "%s: closed, the views are back below the drill" % name)
    # A laptop: the control in the column beside the screen, within it.
    with Browser() as browser:
        browser.send("Emulation.setDeviceMetricsOverride", width=1366, height=768, deviceScaleFactor=1, mobile=False)
        open_page(browser, server)
        check_in_view(browser, "#views-open", "laptop 1366 x 768", whole=True)
        click(browser, "#views-open")
        browser.evaluate("tallywickViews.refreshed().then(() => true)", await_promise=True)
        check_in_view(browser, "#views-history", "laptop 1366 x 768")


def worksheets_of(path):
    """The problems of each worksheet page of a PDF, as (first, second) in
    reading order: a row of first addends, then the row of "+ second"."""
    sheets = []
    for page in pdf_text(path).split("\f"):
        if "+" not in page:
            continue  # an answer key
        problems, firsts = [], []
        for line in page.splitlines():
            words = line.split()
            if words and all(w.lstrip("-").isdigit() for w in words):
                firsts = [int(w) for w in words]
            elif words and words[0] == "+":
                problems += zip(firsts, [int(w) for w in words if w != "+"])
        sheets.append(problems)
    return sheets


def print_to_pdf(browser, folder, name):
    path = os.path.join(folder, name)
    data = browser.send("Page.printToPDF", preferCSSPageSize=True, printBackground=False)["data"]
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))
    return path


def print_from_dialog(browser, fields=None):
    """Print in the dialog, its fields set first (id: value)."""
    click(browser, "#views-print")
    for field, value in (fields or {}).items():
        browser.evaluate("(() => { const f = document.getElementById(%s); f.value = %s;"
                         " f.dispatchEvent(new Event('input')); })()" % (json.dumps(field), json.dumps(value)))
    what = browser.evaluate("document.getElementById('views-print-what').textContent")
    before = browser.evaluate("window.printed")
    click(browser, "#views-print-go")
    browser.wait_until("window.printed === %d" % (before + 1))
    return what


def case_print_title(args, server):
    """Opened without a seed, Print works from the title: it names the seed
    the drill then uses, and prints the sheet the drill then shows. Any sheet
    of any seed prints as the program prints it."""
    folder = tempfile.mkdtemp(prefix="tallywick-print-")
    with Browser() as browser:
        open_page(browser, server, "")
        browser.evaluate("window.printed = 0; window.print = () => { window.printed += 1; }; 0")
        browser.wait_until("tallywickPage.phase === 'title'")
        what = print_from_dialog(browser)
        seed = browser.evaluate("String(TallywickHistory.drillSeed())")
        check(seed not in ("null", "undefined") and "From sheet 1 of seed %s:" % seed in what,
              "before any sheet the dialog names the drill's seed %s and sheet 1: %r" % (seed, what))
        printed = worksheets_of(print_to_pdf(browser, folder, "title.pdf"))
        play_sheet(browser)
        shown = browser.evaluate("TallywickHistory.read('child').then((k) => ({ seed: String(k[0].seed),"
                                 " problems: k[0].answers.slice().sort((a, b) => a[0] - b[0]).map((a) => [a[1], a[2]])"
                                 " }))", await_promise=True)
        check(shown["seed"] == seed, "the drill used the seed the dialog named: %s, %s" % (shown["seed"], seed))
        check(len(printed) == 1 and [list(p) for p in printed[0]] == shown["problems"],
              "the printed sheet is the sheet the drill showed:\n%s\n%s" % (printed, shown["problems"]))

        # From sheet N of seed S, as the program's --print --seed S --first-sheet N.
        what = print_from_dialog(browser, {"views-print-seed": "42", "views-print-first": "3", "views-print-count": "2",
                                           "views-print-largest": "10"})
        check("From sheet 3 of seed 42: 2 sheets (3 to 4)" in what, "the dialog says what it prints: %r" % what)
        check("Practise missed sums" not in what, "without practice the dialog says nothing of it: %r" % what)
        page_sheets = worksheets_of(print_to_pdf(browser, folder, "seed42.pdf"))
        # With practice the drill's sheets carry sums the printed ones do not: said.
        click(browser, "#views-practice")
        what = print_from_dialog(browser)
        check("Practise missed sums on" in what and "the seed's own" in what,
              "with practice the dialog says the printed sheets are the seed's own: %r" % what)
    program_pdf = os.path.join(folder, "program.pdf")
    subprocess.run([args.program, "--print", program_pdf, "--seed", "42", "--sheets", "4", "--paper", "a4"],
                   capture_output=True, check=True)
    program_sheets = worksheets_of(program_pdf)
    check(len(page_sheets) == 2 and page_sheets == program_sheets[2:4],
          "sheets 3 and 4 of seed 42 as the program prints them:\n%s\n%s" % (page_sheets, program_sheets[2:4]))


# ---------------------------------------------------------------- faults

# A child's name and the file its Export is named: what a file system
# refuses in a name, a slash first, becomes "_".
EXPORT_NAMES = [("Ann", "tallywick-Ann.csv"), ("Ann/Bo", "tallywick-Ann_Bo.csv"),
                ("a\\b:c*d?e", "tallywick-a_b_c_d_e.csv"), ('x"<y>|z', "tallywick-x__y__z.csv")]


def case_export_name(args, server):
    """The Export is named for the child, as the page names the download and
    as the browser writes it."""
    folder = tempfile.mkdtemp(prefix="tallywick-export-")
    with Browser() as browser:
        open_page(browser, server)
        open_view(browser, "history")
        # The name the page gives the download, before the browser makes it a file's.
        browser.evaluate("window.named = []; const real = HTMLAnchorElement.prototype.click;"
                         " HTMLAnchorElement.prototype.click = function () { window.named.push(this.download);"
                         " return real.call(this); }; 0")
        for at, (child, expected) in enumerate(EXPORT_NAMES):
            set_child(browser, child)  # from the next sheet on
            if at > 0:
                browser.press(" ")
            play_sheet(browser, leave_title=at == 0)
            open_view(browser, "history")
            name, data = export_csv(browser, folder)
            named = browser.evaluate("window.named[window.named.length - 1]")
            check(named == expected, "%r: the download is named %r: %r" % (child, expected, named))
            check(name == expected, "%r: the browser keeps the file as %r: %r" % (child, expected, name))
            check({row["child"] for row in csv_rows(data)} == {child}, "%r: the file holds that child's rows" % child)


def case_delete_focus(args, server):
    """The Delete dialog opens on the choice that keeps the history: Enter
    keeps it, and Escape too."""
    with Browser() as browser:
        open_page(browser, server)
        play_sheet(browser)
        open_view(browser, "history")
        for key in ("Enter", "Escape"):
            click(browser, "#views-delete")
            check(browser.evaluate("document.activeElement && document.activeElement.id") == "views-delete-no",
                  "the dialog opens with the focus on Keep it")
            browser.press(key)
            browser.wait_until("!document.getElementById('views-delete-dialog').open", timeout=5)
            settle(browser)
            check(kept(browser)["answers"] == 12, "%s in the dialog keeps the history" % key)


def sheet_problems(program, seed):
    """The problems of the first sheet of `seed`, as the program prints them."""
    folder = tempfile.mkdtemp(prefix="tallywick-sheet-")
    path = os.path.join(folder, "sheet.pdf")
    subprocess.run([program, "--print", path, "--seed", str(seed), "--sheets", "1"], capture_output=True, check=True)
    return worksheets_of(path)[0]


def answer_sheet(browser, problems, slow_at, wait_seconds):
    """Every problem answered right, at once but for `slow_at`, answered
    after `wait_seconds`."""
    browser.press("x")
    browser.wait_until("!document.title.includes('Space: new sheet')")
    for at, (first, second) in enumerate(problems):
        if at == slow_at:
            time.sleep(wait_seconds)
        browser.type(str(first + second))
        browser.press("Enter")
    browser.wait_until("document.title.includes('Space: new sheet')", timeout=60)
    settle(browser)


def fact_states(browser):
    open_view(browser, "progress")
    return {row[0]: row[1] for row in table_rows(browser, "#views-facts")}


def case_slow_after_reload(args, server):
    """Answer times are read back as they were kept: a sum answered slowly on
    two sheets is slow after a reload, beside sums answered at once, which
    are known."""
    problems = sheet_problems(args.program, 1)
    counts = {fact: problems.count(fact) for fact in problems}
    slow_at = next(i for i, fact in enumerate(problems) if counts[fact] == 1)
    slow = "%d + %d" % problems[slow_at]
    quick = ["%d + %d" % fact for fact in problems if fact != problems[slow_at]]
    with Browser() as browser:
        for _ in range(2):
            open_page(browser, server)
            answer_sheet(browser, problems, slow_at, 3.5)
            reload_page(browser)
        states = fact_states(browser)
        check(states.get(slow) == "slow", "after a reload %s, answered slowly twice, is slow: %s" % (slow, states))
        check(all(states.get(fact) == "known" for fact in quick),
              "the sums answered at once twice are known: %s" % {f: states.get(f) for f in quick})


def case_closed_tab(args, server):
    """A sheet is kept whole when its twelfth answer is judged: its tab closed
    right at the end of the sheet, the same profile opened again shows the
    sheet's score and time, ended with all judged."""
    with Browser() as browser:
        other = Tab(browser)
        try:
            open_page(other, server)
            play_sheet(other)  # every answer handed over is written; the sheet's end is on the screen
        finally:
            other.close()
        # The tab closed as a child leaves it, at the end of the sheet.
        targets = browser.send("Target.getTargets")["targetInfos"]
        for info in targets:
            if info["type"] == "page" and info["url"].startswith(server.url):
                browser.send("Target.closeTarget", targetId=info["targetId"])
        open_page(browser, server)
        sheets = browser.evaluate("TallywickHistory.read('child').then((k) => k.map((s) =>"
                                  " [s.end, s.score, s.elapsedSeconds, s.answers.length]))", await_promise=True)
        check(len(sheets) == 1, "the closed tab's sheet is kept: %s" % sheets)
        if sheets:
            end, score, seconds, answers = sheets[0]
            check(end == "all-judged" and answers == 12, "it is kept ended with all twelve judged: %s" % sheets[0])
            check(isinstance(score, (int, float)) and 0 <= score <= 12 and isinstance(seconds, int) and seconds >= 0,
                  "its score and time are kept: %s" % sheets[0])
        open_view(browser, "history")
        rows = table_rows(browser, "#views-sheets")
        check(len(rows) == 1 and rows[0][3] != "" and rows[0][4] != "" and rows[0][7] == "",
              "the History shows its score and seconds, and no note: %s" % rows)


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
    "at_hand": case_at_hand,
    "print_title": case_print_title,
    "export_name": case_export_name,
    "delete_focus": case_delete_focus,
    "slow_after_reload": case_slow_after_reload,
    "closed_tab": case_closed_tab,
}


def main():
    args = case_arguments(CASES, "page", "program")
    with PageServer(args.page) as server:
        CASES[args.case](args, server)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
