#!/usr/bin/python3
"""The web page's conversion of the 1,000,000-row sheet (about 71 MB) in
headless Chromium against brisvol-pipe's on the same machine, in one run:
window.brisvol.convert(sheet, 'border=1'), which encodes the text as UTF-8,
converts it in WebAssembly and decodes the table back to a JavaScript string,
against brisvol-pipe --attributes from the file to /dev/null; medians of
interleaved runs, the page's table checked against brisvol-pipe's by SHA-256.

web_bench.py PAGE PIPE MAKE_CORPUS; prints a line saying so and exits 0 where
the page or Chromium is missing.
"""
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Skip  # noqa: E402

RUNS = 7


def main(page, program, make_corpus):
    with tempfile.TemporaryDirectory(prefix="brisvol-web-bench-") as scratch:
        sheet_path = os.path.join(scratch, "sheet")
        attributes_path = os.path.join(scratch, "attributes")
        with open(sheet_path, "wb") as out:
            subprocess.run([make_corpus, "sheet"], stdout=out, check=True)
        with open(attributes_path, "wb") as out:
            out.write(b"border=1")
        with open(sheet_path, "rb") as sheet_file:
            sheet = sheet_file.read()
        command = [program, "--attributes", attributes_path, sheet_path]
        table = subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout

        if not os.path.exists(page):
            raise Skip(f"the page {page} is not built (make build-web; it needs emscripten)")
        with Browser() as browser:
            browser.open("file://" + os.path.abspath(page))
            browser.hand_over(sheet.decode())
            digest = browser.driver.execute_async_script(
                "const done = arguments[0];"
                "crypto.subtle.digest('SHA-256', new TextEncoder().encode(brisvol.convert(window.__text, 'border=1')))"
                "  .then(d => done(Array.from(new Uint8Array(d), b => b.toString(16).padStart(2, '0')).join('')));")
            if digest != hashlib.sha256(table).hexdigest():
                sys.exit("web bench: the page's table of the sheet is not brisvol-pipe's")
            page_ms, pipe_ms, encode_ms, decode_ms = [], [], [], []
            for _ in range(RUNS):
                page_ms.append(browser.run(
                    "const start = performance.now();"
                    "const table = brisvol.convert(window.__text, 'border=1');"
                    "const ms = performance.now() - start;"
                    "if (table.length === 0) throw new Error('no table');"
                    "return ms;"))
                encode, decode = browser.run(
                    "const bytes = new Uint8Array(window.__text.length);"
                    "let start = performance.now();"
                    "new TextEncoder().encodeInto(window.__text, bytes);"
                    "const encode = performance.now() - start;"
                    "window.__table = window.__table || new TextEncoder().encode(brisvol.convert(window.__text, 'border=1'));"
                    "start = performance.now();"
                    "const text = new TextDecoder().decode(window.__table);"
                    "return [encode, performance.now() - start + 0 * bytes.length * text.length];")
                encode_ms.append(encode)
                decode_ms.append(decode)
                start = time.perf_counter()
                subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
                pipe_ms.append((time.perf_counter() - start) * 1000)
    page_median, pipe_median = statistics.median(page_ms), statistics.median(pipe_ms)
    print(f"web page sheet ({len(sheet) / 1e6:.1f} MB) in Chromium: convert() {page_median:.0f} ms "
          f"(of it about, measured alone: the text's UTF-8 {statistics.median(encode_ms):.0f} ms, the table's decoding "
          f"{statistics.median(decode_ms):.0f} ms) | brisvol-pipe to /dev/null {pipe_median:.0f} ms | "
          f"page/pipe {page_median / pipe_median:.1f} (medians of {RUNS}, interleaved)")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Skip as reason:
        print(f"web bench: skipped: {reason}")
