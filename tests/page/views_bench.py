"""Figures of the page's views in headless Chromium, for a child with a long
history: the time from a click on History or Progress to the view filled, and
of an export, with the kept answers read from IndexedDB, handed to the views'
module and laid out. Prints figures; it enforces nothing.

    views_bench.py --page DIR [--sheets N] [--runs R]"""

import argparse
import statistics
import sys

from browser import Browser, PageServer
from views_test import Tab

# A history of `sheets` sheets of twelve answers, four a day back from
# today, written through the store's own import path.
MAKE_HISTORY = """
(() => {
  const sheets = [];
  const day = 24 * 3600 * 1000;
  for (let k = 0; k < %(sheets)d; k++) {
    const started = new Date(Date.now() - (%(sheets)d - k) * day / 4).toISOString().slice(0, 19) + '+00:00';
    const answers = [];
    for (let p = 1; p <= 12; p++) {
      const first = (k * 7 + p * 3) %% 10;
      const second = (k * 5 + p) %% (11 - first);
      const right = (k + p) %% 5 !== 0;
      answers.push([p, first, second, String(right ? first + second : first + second + 1), right,
        1 + ((k * p) %% 40) / 10, false]);
    }
    sheets.push({ child: 'child', started, seed: k, sheet: 1, largestSum: 10,
      score: answers.filter((a) => a[4]).length, elapsedSeconds: 30 + k %% 20, clockStopped: false,
      end: 'all-judged', answers });
  }
  return TallywickHistory.addSheets(sheets).then(() => sheets.length);
})()
"""

TIME_VIEW = """
(() => {
  const start = performance.now();
  tallywickViews.show(%(name)r);
  return tallywickViews.refreshed().then(() => {
    const ms = performance.now() - start;
    tallywickViews.show(%(name)r);  // closed again for the next run
    return ms;
  });
})()
"""

# A sheet of twelve answers as the drill tells it, written.
OWN_SHEET = """
(() => {
  TallywickHistory.sheetStarted({ child: 'child', started: new Date().toISOString().slice(0, 19) + '+00:00',
    seed: 1, sheet: 1, largestSum: 10 });
  for (let p = 1; p <= 12; p++) {
    TallywickHistory.answerJudged({ problem: p, first: p % 6, second: 3, typed: '5', right: p % 2 === 0,
      seconds: 2.5, practice: false });
  }
  TallywickHistory.sheetEnded({ score: 6, elapsedSeconds: 40, clockStopped: false, end: 'all-judged' });
  return TallywickHistory.settled().then(() => new Promise((resolve) => setTimeout(resolve, 200)));
})()
"""

# What another tab of the page does after its writes, in place of one:
# everything read again.
ANY_CHANGE = """
(() => {
  new BroadcastChannel('tallywick-history').postMessage('changed');
  return new Promise((resolve) => setTimeout(resolve, 200));
})()
"""

# A moment for the other tab's word of its sheet to arrive here.
SETTLE = "new Promise((resolve) => setTimeout(resolve, 200))"

TIME_EXPORT = """
(() => {
  let made = null;
  const real = URL.createObjectURL;
  URL.createObjectURL = (blob) => { made = performance.now(); URL.createObjectURL = real; return real(blob); };
  const start = performance.now();
  document.getElementById('views-export').click();
  return new Promise((resolve) => {
    const poll = () => (made === null ? setTimeout(poll, 1) : resolve(made - start));
    poll();
  });
})()
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--sheets", type=int, default=10000)  # 120,000 answers
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    server = PageServer(args.page)
    try:
        with Browser() as browser:
            browser.open_page(server.url + "?seed=1",
                              "window.tallywickPage && tallywickPage.state === 'running' && window.tallywickViews")
            made = browser.evaluate(MAKE_HISTORY % {"sheets": args.sheets}, await_promise=True)
            print("history: %d sheets, %d answers" % (made, made * 12))
            # Once for the module's loading, which a second visit has cached.
            browser.evaluate(TIME_VIEW % {"name": "history"}, await_promise=True)
            # After a sheet of another tab, or of its own, the view reads only
            # that sheet anew; opened again with nothing changed, it reuses what
            # it read; after another tab's import or delete it reads everything.
            other = Tab(browser)
            try:
                other.open_page(server.url + "?seed=2", "window.TallywickHistory && true")

                def other_sheet():
                    other.evaluate(OWN_SHEET, await_promise=True)
                    browser.evaluate(SETTLE, await_promise=True)

                def here(script):
                    return lambda: browser.evaluate(script, await_promise=True)

                for name in ("history", "progress"):
                    for label, before in (("after another tab's sheet", other_sheet),
                                          ("after a sheet here", here(OWN_SHEET)), ("again", here("Promise.resolve()")),
                                          ("after another tab's import or delete", here(ANY_CHANGE))):
                        runs = []
                        for _ in range(args.runs):
                            before()
                            runs.append(browser.evaluate(TIME_VIEW % {"name": name}, await_promise=True))
                        print("%s view, %s: median %.0f ms, slowest %.0f ms (%d runs)" % (
                            name, label, statistics.median(runs), max(runs), len(runs)))
            finally:
                other.close()
            browser.evaluate("tallywickViews.show('history'); tallywickViews.refreshed().then(() => 1)",
                             await_promise=True)
            runs = [browser.evaluate(TIME_EXPORT, await_promise=True) for _ in range(args.runs)]
            print("export: median %.0f ms, slowest %.0f ms (%d runs)" % (statistics.median(runs), max(runs), len(runs)))
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
