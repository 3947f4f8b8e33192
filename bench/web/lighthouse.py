"""Lighthouse on an emulated phone against the page as make web-serve sends
it, when Lighthouse is there (npm's lighthouse, run with Debian's chromium;
LIGHTHOUSE names its command). Prints the scores and what kept each from
100; nothing passes or fails. Everything stays on this machine.

    lighthouse.py PAGE_DIR"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "page"))
from browser import PageServer  # noqa: E402


def main():
    command = os.environ.get("LIGHTHOUSE") or shutil.which("lighthouse")
    if not command:
        print("lighthouse: not installed (npm install lighthouse; LIGHTHOUSE=path/to/lighthouse), skipped")
        return 0
    server = PageServer(sys.argv[1])
    report = tempfile.NamedTemporaryFile(suffix=".json", delete=False).name
    try:
        flags = "--headless --no-sandbox" if os.geteuid() == 0 else "--headless"
        subprocess.run([command, server.url, "--quiet", "--form-factor=mobile", "--chrome-flags=" + flags,
                        "--only-categories=performance,accessibility,best-practices", "--output=json",
                        "--output-path=" + report],
                       env={**os.environ, "CHROME_PATH": os.environ.get("CHROME_PATH", "/usr/bin/chromium")},
                       check=True, timeout=300, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as f:
            result = json.load(f)
    finally:
        server.close()
        os.unlink(report)
    scores = ", ".join("%s %d" % (name, round(100 * category["score"]))
                       for name, category in result["categories"].items())
    print("lighthouse on a phone (simulated slow 4G, from this machine): " + scores)
    for audit in result["audits"].values():
        if audit.get("score") is not None and audit["score"] < 1 and audit.get("scoreDisplayMode") in (
                "binary", "numeric", "metricSavings"):
            print("  %s: %s %s" % (audit["id"], audit["score"], audit.get("displayValue", "")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
