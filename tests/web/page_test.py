#!/usr/bin/python3
"""brisvol.html in a real Chromium, opened from disk: each case compares what
the page gives with brisvol-pipe's table of the same UTF-8 bytes.

page_test.py CASE PAGE PIPE; exits 77 (skipped) where Chromium cannot start,
1 instead under CI=true. page_test.py --list prints the cases.
"""
import ast
import contextlib
import hashlib
import http.server
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (UNKNOWN_LOCALHOST, Browser, Skip, XClipboard, case, forget_localhost_if_asked, main,  # noqa: E402
                     pipe, x_display)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def table_cases():
    """The cases the table text is defined by, as the table's unit tests
    have them: (name, attributes, cells, table) of C string literals, which
    are Python's too once their braces are parentheses."""
    with open(os.path.join(ROOT, "tests", "unit", "table_cases.inc"), encoding="utf-8") as source:
        entries = "".join(line for line in source if not line.startswith("//"))
    literal_or_brace = r'"(?:[^"\\]|\\.)*"|[{}]'
    return ast.literal_eval("[" + re.sub(literal_or_brace, lambda m: {"{": "(", "}": ")"}.get(m[0], m[0]),
                                         entries) + "]")


UNICODE_CELLS = "山田\t①\r\n€\t😀\r\n\tｶﾀｶﾅ\u00a0é\r\n"



@contextlib.contextmanager
def serving(directory):
    """A web server on this machine serving `directory`; yields its port and
    the list of the paths asked for, any of them, as they come."""
    served = []

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *arguments, **keywords):
            super().__init__(*arguments, directory=directory, **keywords)

        def log_message(self, *_):
            served.append(self.path)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server.server_port, served
    finally:
        server.shutdown()
        server.server_close()


def page_url(page):
    if not os.path.exists(page):
        raise Skip(f"the page {page} is not built (make build-web; it needs emscripten)")
    return pathlib.Path(os.path.abspath(page)).as_uri()


def counted(table):
    """The rows and cells of a table whose cells hold no markup."""
    return table.count("<tr>"), table.count("<td>")


def expect_equal(what, got, expected):
    if got != expected:
        raise AssertionError(f"{what}:\n  got      {got!r}\n  expected {expected!r}")


@case
def edge_tables(page, program):
    """The table's defined cases through window.brisvol.convert (CR LF rows)
    and through a paste (a text without CR read as brisvol-pipe --lf)."""
    with Browser() as browser:
        browser.open(page_url(page))
        for name, attributes, cells, table in table_cases():
            expect_equal(f"convert, {name}", browser.run("return brisvol.convert(...arguments)", cells, attributes),
                         table)
        for name, attributes, cells, _ in table_cases():
            if not cells:
                continue  # a paste of no text keeps what is shown (paste_without_text)
            lf = "\r" not in cells
            expected = pipe(program, cells.encode(), attributes.encode(), lf=lf).decode()
            browser.set_attributes(attributes)
            table, counts, _ = browser.paste(cells)
            expect_equal(f"paste, {name}", table, expected)
            if "<" not in cells:
                rows, cells_count = counted(expected)
                size = len(expected.encode())
                shown = re.fullmatch(r"(\d+) rows?, (\d+) cells?, (\d+) bytes?", counts)
                if not shown or tuple(map(int, shown.groups())) != (rows, cells_count, size):
                    raise AssertionError(f"paste, {name}: counts {counts!r}, expected {rows} rows, "
                                         f"{cells_count} cells, {size} bytes")


@case
def unicode_kept(page, program):
    """山田, ①, €, 😀 and their neighbours come back as they went in, in the
    cells and in the attributes, as brisvol-pipe's table of their UTF-8."""
    attributes = "title=\"表①€😀\"\r\nclass=\"山田\""
    expected = pipe(program, UNICODE_CELLS.encode(), attributes.encode()).decode()
    for character in "山田①€😀ｶﾀｶﾅ\u00a0é表":
        assert character in expected, character
    with Browser() as browser:
        browser.open(page_url(page))
        expect_equal("convert", browser.run("return brisvol.convert(...arguments)", UNICODE_CELLS, attributes),
                     expected)
        # ASCII first, then characters of two, three and four bytes, some
        # across the end of the page's first guess of one byte a unit.
        for cells in ["aaaaa😀", "ab\t€", "x" * 1000 + "\r\n山田😀😀", "é" * 7 + "😀" * 3, "😀"]:
            expect_equal(f"convert {cells[-12:]!r}", browser.run("return brisvol.convert(arguments[0], '')", cells),
                         pipe(program, cells.encode(), b"").decode())
        browser.set_attributes(attributes)
        table, _, _ = browser.paste(UNICODE_CELLS)
        expect_equal("paste", table, expected)


@case
def attributes_flattened(page, program):
    """The attributes field is flattened as brisvol.ini is (every kind of line
    break removed, nothing from a NUL on), typed with the keyboard, and
    remembered by the browser over a reload."""
    raw = "border=1 \r\ncellpadding=\"4\" \rstyle=\"x\"\nclass=t\r\n\0ignored\r\nmore"
    cells = "a\tb\r\n"
    with Browser() as browser:
        url = page_url(page)
        browser.open(url)
        expect_equal("convert", browser.run("return brisvol.convert(...arguments)", cells, raw),
                     pipe(program, cells.encode(), raw.encode()).decode())
        from selenium.webdriver.common.keys import Keys
        field = browser.driver.find_element("id", "attributes")
        field.send_keys("border=1 ", Keys.ENTER, "class=\"t\"", Keys.ENTER)
        typed = b"border=1 \nclass=\"t\"\n"
        expected = pipe(program, cells.encode(), typed).decode()
        expect_equal("typed attributes", browser.paste(cells)[0], expected)
        browser.open(url)
        expect_equal("attributes after a reload", browser.run("return document.getElementById('attributes').value"),
                     typed.decode())
        expect_equal("table after a reload", browser.paste(cells)[0], expected)


@case
def lf_rows(page, program):
    """A pasted text with no CR at all is read as brisvol-pipe --lf reads it;
    one CR anywhere and every lone LF is cell content; text typed into the
    cells field (whose value ends lines in LF) reads the same way."""
    with Browser() as browser:
        browser.open(page_url(page))
        for cells in ["Name\tCity\nAda\tLondon\n", "a\n\nb\n\t\n", "\n", "a\tb\r\nc\nd", "a\nb\rc"]:
            expected = pipe(program, cells.encode(), lf="\r" not in cells).decode()
            expect_equal(f"paste {cells!r}", browser.paste(cells)[0], expected)
        from selenium.webdriver.common.keys import Keys
        field = browser.driver.find_element("id", "cells")
        field.clear()
        field.send_keys("Ada", Keys.ENTER, "Grace", Keys.ENTER)
        expect_equal("typed cells", browser.table(),
                     pipe(program, b"Ada\nGrace\n", lf=True).decode())


@case(big=True)
def large_text(page, program):
    """A large paste: the page shows the table's beginning and its size, Copy
    and Save take the whole table, and the counts are those of the whole."""
    row = "山田\t①\t€\t😀\tcell\t12345\r\n"
    rows = 400_000
    cells = row * rows
    expected = pipe(program, cells.encode())
    with Browser() as browser:
        browser.open(page_url(page))
        browser.hand_over(cells)
        table, counts, message = browser.paste(name="__text")
        whole = expected.decode()
        if not (0 < len(table.encode()) <= 256 * 1024 and whole.startswith(table)):
            raise AssertionError(f"the page shows {len(table)} characters, not the table's beginning")
        size = f"{len(expected) / 1e6:.1f} MB"
        if not counts.startswith(f"{rows:,} rows, {6 * rows:,} cells, {size}"):
            raise AssertionError(f"counts: {counts!r}")
        pasted = f"{len(cells.encode()) / 1e6:.1f} MB"
        if size not in message or pasted not in message:
            raise AssertionError(f"the message does not say the sizes {pasted} and {size}: {message!r}")
        if browser.run("return document.getElementById('cells').value") != "":
            raise AssertionError("the large text was put into the cells field")
        # What Copy puts on the clipboard, taken as the copy event sets it.
        browser.run("window.__copied = {};"
                    "const set = DataTransfer.prototype.setData;"
                    "DataTransfer.prototype.setData = function (type, data) {"
                    "  window.__copied[type] = data; return set.call(this, type, data); };")
        browser.driver.find_element("id", "copy-table").click()
        browser.settle()
        digest = browser.driver.execute_async_script(
            "const done = arguments[0];"
            "const copied = window.__copied;"
            "if (copied['text/plain'] !== copied['text/html']) return done('text/plain and text/html differ');"
            "crypto.subtle.digest('SHA-256', new TextEncoder().encode(copied['text/plain']))"
            "  .then(d => done(Array.from(new Uint8Array(d), b => b.toString(16).padStart(2, '0')).join('')));")
        expect_equal("copied table's SHA-256", digest, hashlib.sha256(expected).hexdigest())
        browser.driver.find_element("id", "save").click()
        if browser.downloaded("table.html") != expected:
            raise AssertionError("the saved table is not brisvol-pipe's table")


# The longest string of Chromium's engine, in UTF-16 units (one more is
# refused), and the largest table that Save hands over in a Chromium just
# started, whose Blobs then hold 500 MiB in all: measured here, it holds one
# of 524,287,999 bytes, and refuses one of 524,288,000 or 524,288,001 as the
# little else it holds varies, and a few KB more until its store on disk is
# ready.
LONGEST_STRING = 536_870_888
LARGEST_SAVED = 524_287_999
REFUSED_SAVE = (500 << 20) + 4096


def sized_cells(units, character):
    """Cells (CR LF rows) whose table without attributes is `units` UTF-16
    units long: one row of x, then rows of the one `character`, 25 units a
    row; as a JavaScript expression of the same text, and as the text."""
    rows, rest = divmod(units - len("<table >\r\n</table>"), 25)
    script = f"'x'.repeat({1 + rest}) + '\\r\\n' + '{character}\\r\\n'.repeat({rows - 1})"
    return script, "x" * (1 + rest) + "\r\n" + (character + "\r\n") * (rows - 1)


def paste_script(browser, script):
    """Pastes the text of a JavaScript expression; returns what the page shows."""
    browser.run(f"window.__text = {script};")
    shown = browser.paste(name="__text")
    browser.run("window.__text = null;")
    return shown


@case(big=True)
def copy_at_the_limit(page, program):
    """Under Xvfb, the largest table Copy can hand over whole, the longest
    string (here with more bytes than that, each é two bytes and one unit),
    reaches the X clipboard whole by Copy and by Copy as a table; one unit
    more, and both buttons leave the text that was on the clipboard and say
    so."""
    with x_display() as display, XClipboard(display) as clipboard, Browser(display=display) as browser:
        browser.open(page_url(page))
        script, cells = sized_cells(LONGEST_STRING, "é")
        expected = pipe(program, cells.encode())
        del cells
        if len(expected.decode()) != LONGEST_STRING or len(expected) <= LONGEST_STRING:
            raise AssertionError(f"the table at the limit is {len(expected)} bytes")
        paste_script(browser, script)
        # What the copy went through, for a failure's message.
        browser.run("window.__copy = [];"
                    "document.addEventListener('copy', () => window.__copy.push('copy event'), true);"
                    "const write = navigator.clipboard.writeText.bind(navigator.clipboard);"
                    "navigator.clipboard.writeText = text => { window.__copy.push('writeText'); return write(text); };"
                    "window.addEventListener('error', e => window.__copy.push(String(e.message)));")
        for button, targets in [("copy", [None]), ("copy-table", ["UTF8_STRING", "text/html"])]:
            clipboard.offer(b"before")
            start = time.monotonic()
            try:
                message = browser.press(button, timeout=300)
            finally:
                print(f"{button} at the limit: {time.monotonic() - start:.0f} s, {browser.run('return window.__copy')}")
            if not message.startswith("Copied"):
                raise AssertionError(f"{button} at the limit: {message!r}")
            for target in targets:
                copied = clipboard.read(target, timeout=120)
                if copied != expected:
                    raise AssertionError(f"{button} at the limit: {len(copied)} bytes as {target or 'text'} on the "
                                         f"X clipboard, not the table's {len(expected)}")
        del expected
        paste_script(browser, sized_cells(LONGEST_STRING + 1, "x")[0])
        for button in ["copy", "copy-table"]:
            clipboard.offer(b"before")
            expect_equal(f"{button} past the limit: message", browser.press(button),
                         "The table (536.9 MB) is longer than this browser can put on the clipboard: the clipboard "
                         "is left as it was. Paste fewer rows at a time, or try Save.")
            time.sleep(1)
            expect_equal(f"{button} past the limit: the X clipboard", clipboard.read(), b"before")


def digest_of(stream):
    """The SHA-256 of what a binary stream holds, read in pieces."""
    digest = hashlib.sha256()
    while chunk := stream.read(1 << 24):
        digest.update(chunk)
    return digest.hexdigest()


def pipe_digest(program, cells):
    """The SHA-256 of brisvol-pipe's table of the bytes `cells`."""
    with tempfile.TemporaryFile() as source:
        source.write(cells)
        source.seek(0)
        with subprocess.Popen([program], stdin=source, stdout=subprocess.PIPE) as run:
            digest = digest_of(run.stdout)
    if run.returncode != 0:
        raise AssertionError(f"brisvol-pipe exit {run.returncode}")
    return digest


@case(big=True)
def save_at_the_limit(page, program):
    """Save says only what is true. The largest table that a fresh Chromium
    holds in memory for a download is saved whole. A larger one (a few KB
    more, and 1 GB) it holds only once its store on disk is ready, some
    seconds after it starts: until then Save refuses with a message and no
    download starts, and after that the whole file arrives. Save is pressed
    again until it hands the table over (for a minute at most), and each
    answer is held to what it says."""
    for size, shown in [(LARGEST_SAVED, "524.3 MB"), (REFUSED_SAVE, "524.3 MB"), (1_000_000_000, "1 GB")]:
        script, cells = sized_cells(size, "x")
        refused = (f"This browser cannot hold the table ({shown}) for a download now: nothing was saved. "
                   "Save again in a moment, paste fewer rows at a time, or convert the cells with brisvol-pipe.")
        with Browser() as browser:
            browser.open(page_url(page))
            paste_script(browser, script)
            answers = []
            deadline = time.monotonic() + 60
            while True:
                message = browser.press("save")
                if message != refused or size <= LARGEST_SAVED:
                    break
                answers.append("refused")
                time.sleep(3)
                expect_equal(f"downloads after Save of {size:,} bytes was refused", os.listdir(browser.downloads), [])
                if time.monotonic() > deadline:
                    break
            if message != refused:
                expect_equal(f"the message of Save of {size:,} bytes", message,
                             f"Handed to the browser's downloads: table.html, {shown}.")
                path = browser.downloaded("table.html", timeout=150, read=False)
                with open(path, "rb") as saved:
                    expect_equal(f"the saved table of {size:,} bytes", (os.path.getsize(path), digest_of(saved)),
                                 (size, pipe_digest(program, cells.encode())))
                answers.append("the whole file")
            print(f"Save of {size:,} bytes: {', '.join(answers)}")


@case(big=True)
def responsive(page, program):
    """A paste of 70 MB: the page says it is converting and how far, and no
    task on its own thread takes 200 ms or more (the browser's long-task
    timing, from the paste event on until the table is shown); the table's
    beginning and counts are those of the whole."""
    row = "山田\t①\t€\t😀\tcell\t12345\r\n"
    rows = 70_000_000 // len(row.encode())
    with Browser() as browser:
        browser.open(page_url(page))
        # The pasted data made in tasks of their own, before the measure.
        browser.run("window.__data = new DataTransfer();"
                    "window.__data.setData('text/plain', arguments[0].repeat(arguments[1]));", row, rows)
        browser.run("window.__tasks = [];"
                    "new PerformanceObserver(list => window.__tasks.push(...list.getEntries().map(e => e.duration)))"
                    "  .observe({entryTypes: ['longtask']});"
                    "window.__progress = [];"
                    "const bar = document.getElementById('progress');"
                    "new MutationObserver(() => bar.hidden || window.__progress.push([bar.value,"
                    "  document.getElementById('counts').textContent]))"
                    "  .observe(bar, {attributes: true});")
        browser.run("const cells = document.getElementById('cells');"
                    "cells.focus();"
                    "cells.dispatchEvent(new ClipboardEvent('paste',"
                    "  {clipboardData: window.__data, bubbles: true, cancelable: true}));")
        table, counts, _ = browser.shown()
        # Long tasks are reported after they end: a frame or two later.
        tasks, progress = browser.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => setTimeout(() => done([window.__tasks, window.__progress]), 500));")
        print(f"{rows:,} rows, {rows * len(row.encode()) / 1e6:.1f} MB: long tasks (ms): "
              f"{[round(t) for t in tasks]}; progress shown: {len(progress)} steps")
        if any(t >= 200 for t in tasks):
            raise AssertionError(f"a task of 200 ms or more: {tasks}")
        if not any(0 < value < 1 and "Converting" in text for value, text in progress):
            raise AssertionError(f"no progress was shown: {progress[:5]}")
        expected_start = pipe(program, (row * 100).encode()).decode()[:-len("</table>")]
        if not (table.startswith(expected_start[:len(table)]) and len(table.encode()) > 200_000):
            raise AssertionError(f"the page shows {len(table)} characters, not the table's beginning")
        if not counts.startswith(f"{rows:,} rows, {6 * rows:,} cells"):
            raise AssertionError(f"counts: {counts!r}")


@case(big=True)
def copy_too_large(page, program):
    """A table longer than the browser's longest string (536,870,888
    characters) is converted and counted, but Copy says it is too large to
    copy and puts nothing on the clipboard, rather than an empty text."""
    with Browser() as browser:
        browser.open(page_url(page))
        # 20,000,000 rows of one TAB: a table of 660 MB, all ASCII.
        browser.run("window.__text = '\\t\\n'.repeat(20e6);")
        _, counts, _ = browser.paste(name="__text")
        browser.run("window.__text = null;")
        if not counts.startswith("20,000,000 rows, 40,000,000 cells, 660"):
            raise AssertionError(f"counts: {counts!r}")
        browser.run("window.__copied = [];"
                    "DataTransfer.prototype.setData = function (type) { window.__copied.push(type); };")
        browser.driver.find_element("id", "copy").click()
        _, _, message = browser.shown()
        if not message.startswith("The table (660") or "the clipboard is left as it was" not in message:
            raise AssertionError(f"message after Copy: {message!r}")
        expect_equal("what Copy put on the clipboard", browser.run("return window.__copied"), [])


@case
def worker_stops(page, program):
    """When the worker fails, the page says that the converter stopped, the
    conversion under way ends (the page is not left busy) and the buttons are
    off; a failure before the start says that it cannot start."""
    capture = ("window.__workers = [];"
               "window.Worker = class extends Worker {"
               "  constructor(...values) { super(...values); window.__workers.push(this); } };")
    with Browser() as browser:
        browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": capture})
        browser.open(page_url(page))
        browser.paste("a\tb\r\n")
        # A paste whose conversion the worker never answers, then the worker's error.
        browser.run("const worker = window.__workers[0];"
                    "worker.postMessage = () => {};"
                    "document.getElementById('cells').dispatchEvent(new ClipboardEvent('paste', {clipboardData:"
                    "  (() => { const d = new DataTransfer(); d.setData('text/plain', 'c'); return d; })(),"
                    "  bubbles: true, cancelable: true}));"
                    "worker.dispatchEvent(new ErrorEvent('error', {message: 'gone'}));")
        _, _, message = browser.shown()
        expect_equal("the message", message, "The converter stopped in this browser: reload the page to convert again.")
        expect_equal("the buttons", browser.run(
            "return ['copy', 'copy-table', 'save'].map(id => document.getElementById(id).disabled)"), [True] * 3)
    with Browser() as browser:
        browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "window.Worker = class { constructor() { throw new Error('no workers here'); } };"})
        browser.open(page_url(page), ready="failed")
        expect_equal("the start without a worker", browser.shown()[2],
                     "The converter cannot start in this browser (it needs WebAssembly with SIMD).")


@case(big=True)
def too_large(page, program):
    """A text whose table cannot fit in the module's memory (2 GB) gives a
    clear message, and the page goes on converting what comes next."""
    with Browser() as browser:
        browser.open(page_url(page))
        # 144,000,000 characters of TAB LF, read as TAB CR LF: a table of 2.4 GB.
        browser.run("window.__text = '\\t\\n'.repeat(72e6);")
        table, counts, message = browser.paste(name="__text")
        expect_equal("table of a too large text", table, "")
        if "144,000,000 characters" not in message or browser.run("return document.getElementById('message').className") != \
                "message alert":
            raise AssertionError(f"no clear message: {message!r}")
        browser.run("window.__text = null;")
        expect_equal("the next paste", browser.paste("a\tb\r\n")[0], pipe(program, b"a\tb\r\n").decode())


@case
def convert_arguments(page, program):
    """window.brisvol.convert takes two strings, the second one optional; any
    other argument throws a TypeError naming it. A text ends at its first
    NUL, as brisvol-pipe reads it, in a paste too, where only what comes
    before is counted."""
    with Browser() as browser:
        browser.open(page_url(page))
        expect_equal("convert('a')", browser.run("return brisvol.convert('a')"), pipe(program, b"a").decode())
        expect_equal("convert('a', undefined)", browser.run("return brisvol.convert('a', undefined)"),
                     pipe(program, b"a").decode())
        thrown = browser.run(
            "const c = brisvol.convert;"
            "return [() => c(), () => c(null), () => c({}), () => c(1), () => c(new String('a')),"
            " () => c('a', null), () => c('a', {}), () => c('a', 1), () => c('a', new String('b'))]"
            ".map(call => { try { call(); return null; } catch (e) { return [e.name, e.message]; } });")
        expect_equal("what the calls throw", thrown, [["TypeError", "brisvol.convert: cells must be a string"]] * 5 +
                     [["TypeError", "brisvol.convert: attributes must be a string, or omitted"]] * 4)
        for cells in ["a\0b\tc\r\nd\te\r\n", "\0a", "a\tb\r\nc\0\td"]:
            expected = pipe(program, cells.encode()).decode()
            expect_equal(f"convert {cells!r}", browser.run("return brisvol.convert(arguments[0])", cells), expected)
            table, counts, _ = browser.paste(cells)
            expect_equal(f"paste {cells!r}", table, expected)
            rows, cells_count = counted(expected)
            if not counts.startswith(f"{rows} row{'s' * (rows != 1)}, {cells_count} cell{'s' * (cells_count != 1)}, "):
                raise AssertionError(f"paste {cells!r}: counts {counts!r}")


# The cell options of brisvol.convert and brisvol-pipe's flags for them.
CELL_OPTIONS = [({}, []), ({"header": True}, ["--header"]), ({"escape": True}, ["--escape"]),
                ({"header": True, "escape": True}, ["--header", "--escape"]),
                ({"header": False, "escape": False}, [])]


@case
def cell_options(page, program):
    """The header row and escaping, through brisvol.convert's options and
    through the checkboxes, give brisvol-pipe's table with --header and
    --escape, byte for byte; the checkboxes are remembered over a reload;
    options that are not an object of those two booleans throw a TypeError."""
    cells_list = [cells for _, _, cells, _ in table_cases()] + [
        "\r\n\r\n<b>\"x\" & y</b>\t&amp;\r\n<i>2</i>\t'q'\r\n", UNICODE_CELLS, "&<>\"\t\"><&\r\n&"]
    with Browser() as browser:
        url = page_url(page)
        browser.open(url)
        for options, flags in CELL_OPTIONS:
            for cells in cells_list:
                expect_equal(f"convert {cells!r} {options}",
                             browser.run("return brisvol.convert(arguments[0], 'a=\"&<>\"', arguments[1])", cells, options),
                             pipe(program, cells.encode(), b'a="&<>"', options=flags).decode())
        thrown = browser.run(
            "return [null, 'header', true, {header: 1}, {escape: 'yes'}, {heading: true}, {header: undefined}]"
            ".map(options => { try { brisvol.convert('a', '', options); return null; }"
            " catch (e) { return [e.name, e.message]; } });")
        expect_equal("what wrong options throw", thrown, [
            ["TypeError", "brisvol.convert: options must be an object of the booleans header and escape, or omitted"]] * 7)
        cells = cells_list[-3]
        for box in ["header", "escape"]:
            browser.driver.find_element("id", box).click()
        expected = pipe(program, cells.encode(), options=["--header", "--escape"]).decode()
        expect_equal("paste with both boxes ticked", browser.paste(cells)[0], expected)
        browser.open(url)
        expect_equal("the boxes after a reload", browser.run(
            "return ['header', 'escape'].map(id => document.getElementById(id).checked)"), [True, True])
        expect_equal("paste after a reload", browser.paste(cells)[0], expected)
        browser.driver.find_element("id", "escape").click()
        expect_equal("the table once escape is off", browser.table(),
                     pipe(program, cells.encode(), options=["--header"]).decode())


NO_TEXT = "The clipboard holds no text (only a picture or formatted content): the table shown is kept."


@case
def paste_without_text(page, program):
    """A paste that holds no text (only text/html, only a picture, nothing)
    keeps the table and the cells shown and says so."""
    with Browser() as browser:
        browser.open(page_url(page))
        table, counts, _ = browser.paste("a\tb\r\n")
        expect_equal("the first paste", table, pipe(program, b"a\tb\r\n").decode())
        field = "return document.getElementById('cells').value"
        cells = browser.run(field)
        for what, data, picture in [("text/html only", {"text/html": "<b>x</b>"}, False),
                                    ("a picture only", {}, True), ("nothing", {}, False)]:
            expect_equal(f"after a paste of {what}", browser.paste(data=data, picture=picture),
                         (table, counts, NO_TEXT))
            expect_equal(f"cells after a paste of {what}", browser.run(field), cells)


@case
def paste_button_without_text(page, program):
    """The Paste button, where the browser gives the page no text (here an
    empty clipboard; opened from disk, Chromium gives "" after asking): the
    table shown is kept, and the message says so and names Ctrl+V."""
    with Browser() as browser:
        browser.open(page_url(page))
        shown = browser.paste("a\tb\r\n")
        browser.driver.execute_cdp_cmd("Browser.grantPermissions",
                                       {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        given = browser.driver.execute_async_script("navigator.clipboard.readText().then(arguments[0]);")
        expect_equal("what the browser gives the page", given, "")
        browser.driver.find_element("id", "paste").click()
        time.sleep(0.5)
        expect_equal("after the Paste button", browser.shown(), shown[:2] + (
            "The browser gave this page no text from the clipboard: the table shown is kept. "
            "Ctrl+V pastes what the clipboard holds.",))


@case
def no_network(page, program):
    """Loading, converting, copying and saving send no request but for the
    page itself, opened from disk and from a web server on this machine; the
    Content-Security-Policy lets the inline module run and reports nothing."""
    url = page_url(page)
    with serving(os.path.dirname(os.path.abspath(page))) as (port, served), Browser() as browser:
        browser.driver.get("about:blank")
        time.sleep(0.5)
        browser.requests()
        for address in [url, f"http://127.0.0.1:{port}/{os.path.basename(page)}"]:
            browser.open(address)
            browser.paste(UNICODE_CELLS)
            browser.driver.find_element("id", "copy").click()
            browser.driver.find_element("id", "save").click()
            browser.downloaded("table.html")
            os.remove(os.path.join(browser.downloads, "table.html"))
            time.sleep(0.5)
            others = [u for u in browser.requests() if u != address and not u.startswith("blob:")]
            if others:
                raise AssertionError(f"requests from {address}: {others}")
            errors = browser.console_errors()
            if errors:
                raise AssertionError(f"console errors on {address}: {errors}")
            policy = browser.run("return document.querySelector('meta[http-equiv=Content-Security-Policy]')"
                                 ".content")
            if not policy.startswith("default-src 'none'; script-src 'sha256-"):
                raise AssertionError(f"Content-Security-Policy: {policy}")
    expect_equal("what the web server served", served, [f"/{os.path.basename(page)}"] * len(served))


def hostile_cells(url):
    """Cells that would run script, load from `url`, submit, navigate or
    change the page if the preview let them, and the attributes likewise."""
    cells = [
        "<script>parent.document.body.remove(); top.location = '{url}/script';</script>",
        "<img src=x onerror=\"top.location = '{url}/onerror'\">\t<svg onload=\"top.location = '{url}/svg'\"></svg>",
        "<meta http-equiv=refresh content=\"0; url={url}/refresh\">",
        "<base href=\"{url}/base/\"><img src=relative.png><a id=hostile-link href=\"{url}/link\" target=_top>link</a>",
        "<form action=\"{url}/form\" target=_top><input name=q autofocus><button id=hostile-submit>go</button></form>",
        "<img src=\"{url}/img.png\"><input type=image src=\"{url}/input.png\"><video poster=\"{url}/poster\"></video>",
        "<div style=\"background: url({url}/css-attribute)\">x</div><style>body {{ background: url({url}/css-style) }}</style>",
        "<link rel=stylesheet href=\"{url}/link.css\"><link rel=prefetch href=\"{url}/prefetch\">",
        "<iframe src=\"{url}/frame\"></iframe><object data=\"{url}/object\"></object><embed src=\"{url}/embed\">",
        "</td></tr></table><h1 id=hostile>a heading</h1>",
    ]
    attributes = "background=\"{url}/table-background\" onmouseover=\"top.location = '{url}/attribute'\""
    return "\r\n".join(cells).format(url=url) + "\r\n", attributes.format(url=url)


# Records, from the start of every document, the policy violations that the
# page's document sees.
VIOLATIONS = ("window.__violations = [];"
              "document.addEventListener('securitypolicyviolation',"
              " e => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));")


@case
def preview_safe(page, program):
    """The preview renders the first rows in a sandboxed frame: hostile cells
    and attributes run nothing there, load nothing (a web server on this
    machine counts every request), submit nothing and neither navigate nor
    move the page, even when their link and button are clicked; the page's
    own code causes no policy violation; the preview can be switched off,
    and the browser remembers that."""
    with tempfile.TemporaryDirectory(prefix="brisvol-empty-") as empty, serving(empty) as (port, served), \
            Browser() as browser:
        browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": VIOLATIONS})
        url = page_url(page)
        browser.open(url)
        browser.requests()
        cells, attributes = hostile_cells(f"http://127.0.0.1:{port}")
        browser.set_attributes(attributes)
        table, _, _ = browser.paste(cells)
        expect_equal("the table of the hostile cells", table, pipe(program, cells.encode(), attributes.encode()).decode())
        frame = browser.driver.find_element("id", "preview-frame")
        if frame.get_attribute("sandbox") != "" or frame.get_property("hidden"):
            raise AssertionError(f"the preview frame: sandbox={frame.get_attribute('sandbox')!r}")
        browser.driver.switch_to.frame(frame)
        try:
            time.sleep(1)  # the refresh of 0 s, had it been let through
            headings = [h.text for h in browser.driver.find_elements("id", "hostile")]
            expect_equal("the hostile heading, in the frame", headings, ["a heading"])
            for control in ["hostile-link", "hostile-submit"]:
                browser.driver.find_element("id", control).click()
            time.sleep(1)
        finally:
            browser.driver.switch_to.default_content()
        expect_equal("the page's address", browser.run("return location.href"), url)
        expect_equal("the page's scroll position", browser.run("return [scrollX, scrollY]"), [0, 0])
        expect_equal("the page's headings", browser.run("return [...document.querySelectorAll('h1')].length"), 1)
        expect_equal("the page's table after the clicks", browser.table(), table)
        expect_equal("what the web server was asked for", served, [])
        requests = [u for u in browser.requests() if not u.startswith(("blob:", "about:", "data:")) and u != url]
        expect_equal("requests sent", requests, [])
        expect_equal("policy violations of the page", browser.run("return window.__violations"), [])
        # Switched off, the frame goes; the browser remembers it after a reload.
        browser.driver.find_element("id", "preview").click()
        if not browser.driver.find_element("id", "preview-frame").get_property("hidden"):
            raise AssertionError("the preview stays after it was switched off")
        browser.open(url)
        browser.paste("a\tb\r\n")
        if browser.run("return document.getElementById('preview').checked || "
                       "!document.getElementById('preview-frame').hidden"):
            raise AssertionError("the preview is back after a reload")


@case
def above_the_fold(page, program):
    """At 1280x800, after a paste, the counts, the buttons and the start of
    the preview and of the table's source are in the window, unscrolled;
    the preview shows the first rows, at most 100, of the table."""
    cells = "".join(f"row {n}\t<b>{n}</b>\r\n" for n in range(150))
    expected = pipe(program, cells.encode()).decode()
    with Browser() as browser:
        browser.viewport(1280, 800)
        browser.open(page_url(page))
        browser.paste(cells)
        rectangles = browser.run(
            "return Object.fromEntries(['counts', 'copy', 'copy-table', 'save', 'preview-frame', 'table'].map(id => {"
            "  const r = document.getElementById(id).getBoundingClientRect();"
            "  return [id, [r.left, r.top, r.right, r.bottom]]; }));")
        for name, (left, top, right, bottom) in rectangles.items():
            # Wholly in the window; the preview's and the source's first 100 pixels.
            if name in ("preview-frame", "table"):
                bottom = min(bottom, top + 100)
            if not (0 <= left and right <= 1280 and 0 <= top and bottom <= 800 and top < bottom):
                raise AssertionError(f"{name} is not in the 1280x800 window: {rectangles}")
        preview = browser.run("return document.getElementById('preview-frame').srcdoc")
        shown_rows = expected.split("\r\n</tr>\r\n")[:100]
        expect_equal("the preview's table", preview[preview.index("<table"):],
                     "\r\n</tr>\r\n".join(shown_rows) + "\r\n</tr>\r\n</table>")


def contrast(foreground, background):
    def luminance(color):
        channels = [int(c) / 255 for c in re.findall(r"[\d.]+", color)[:3]]
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted([luminance(foreground), luminance(background)], reverse=True)
    return (high + 0.05) / (low + 0.05)


@case
def controls(page, program):
    """Every control has a label and is reached and used by keyboard alone;
    the texts are readable (contrast 4.5 and more) in light and dark mode."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    with Browser() as browser:
        browser.open(page_url(page))
        unlabelled = browser.run(
            "return [...document.querySelectorAll('textarea, button, input, select, [tabindex]')]"
            ".filter(e => !e.hidden)"
            ".filter(e => !((e.labels && [...e.labels].some(l => l.textContent.trim())) || e.textContent.trim() &&"
            " e.tagName === 'BUTTON' || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby') &&"
            " document.getElementById(e.getAttribute('aria-labelledby')).textContent.trim()))"
            ".map(e => e.id || e.tagName);")
        expect_equal("controls without a label", unlabelled, [])
        browser.paste("a\tb\r\n")
        # The walk again when a control was missed: the preview's frame loads
        # its document on its own time, and once, pinned to two cores among
        # other tests, a walk passed the table by while it did. A control that
        # Tab cannot reach is missed by both walks.
        orders = []
        wanted = ["cells", "attributes", "copy", "copy-table", "save", "table"]
        while len(orders) < 2 and (not orders or not set(wanted) <= set(orders[-1])):
            browser.run("document.activeElement.blur(); window.scrollTo(0, 0);")
            order = []
            for _ in range(12):
                ActionChains(browser.driver).send_keys(Keys.TAB).perform()
                order.append(browser.run("return document.activeElement.id"))
            orders.append(order)
        for control in wanted:
            if control not in orders[-1]:
                raise AssertionError(f"Tab never reaches {control}: {orders}")
        browser.driver.find_element("id", "copy").send_keys(Keys.ENTER)
        message = browser.run("return document.getElementById('message').textContent")
        if not browser.run("return document.getElementById('message').className === 'message'") or not message:
            raise AssertionError(f"Enter on Copy: {message!r}")
        browser.driver.find_element("id", "save").send_keys(Keys.ENTER)
        expect_equal("saved by Enter", browser.downloaded("table.html"), pipe(program, b"a\tb\r\n"))
        for scheme in ["light", "dark"]:
            browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                           {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            pairs = browser.run(
                "const style = id => getComputedStyle(document.querySelector(id));"
                "const back = style('body').backgroundColor;"
                "return [['body', style('body').color, back], ['note', style('.note').color, back],"
                " ['table', style('#table').color, style('#table').backgroundColor],"
                " ['button', style('#copy').color, style('#copy').backgroundColor]];")
            for what, foreground, background in pairs:
                if contrast(foreground, background) < 4.5:
                    raise AssertionError(f"{scheme} mode, {what}: {foreground} on {background}")
            if scheme == "dark" and contrast(pairs[0][2], "rgb(0, 0, 0)") > 2:
                raise AssertionError(f"dark mode with a light background: {pairs[0][2]}")


@case
def languages(page, program):
    """The page's texts in English, and in Japanese where that is the
    browser's language; the conversion is the same in both."""
    japanese = re.compile(r"[\u3040-\u30ff\u4e00-\u9fff]")
    expected = pipe(program, b"a\tb\r\n").decode()
    for language in ["en-US", "ja"]:
        with Browser(language=language) as browser:
            browser.open(page_url(page))
            lang, texts = browser.run(
                "return [document.documentElement.lang,"
                " [...document.querySelectorAll('[data-text]:not([data-text=unicode])')].map(e => e.textContent)];")
            expect_equal(f"{language}: lang", lang, language[:2])
            wrong = [t for t in texts if bool(japanese.search(t)) != (language == "ja")]
            expect_equal(f"{language}: texts in another language", wrong, [])
            expect_equal(f"{language}: table", browser.paste("a\tb\r\n")[0], expected)
            # Counts of one and of two, each as the language writes it.
            for cells, in_english, in_japanese in [("a", "1 row, 1 cell, {} bytes", "1 行、1 セル、{} バイト"),
                                             ("a\tb\r\nc\td", "2 rows, 4 cells, {} bytes", "2 行、4 セル、{} バイト")]:
                wanted = (in_english if language == "en-US" else in_japanese).format(len(pipe(program, cells.encode())))
                expect_equal(f"{language}: counts of {cells!r}", browser.paste(cells)[1], wanted)


@case
def x11_clipboard(page, program):
    """The real clipboard, under Xvfb: xclip puts CR LF cells there, Ctrl+V
    pastes them into the page, Copy puts the table back, and xclip -o reads
    exactly brisvol-pipe's table; after Copy as a table, as text and as
    text/html alike."""
    cells = "Name\tCity\r\nAda\tLondon\r\n\r\n山田\t😀\r\n".encode()
    expected = pipe(program, cells)
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    with x_display() as display, XClipboard(display) as clipboard, Browser(display=display) as browser:
        clipboard.offer(cells)
        browser.open(page_url(page))
        browser.driver.find_element("id", "cells").click()
        ActionChains(browser.driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
        time.sleep(0.5)
        expect_equal("pasted by Ctrl+V", browser.table(), expected.decode())
        browser.driver.find_element("id", "copy").click()
        time.sleep(0.5)
        expect_equal("xclip -o after Copy", clipboard.read(), expected)
        browser.driver.find_element("id", "copy-table").click()
        time.sleep(0.5)
        for target in ["UTF8_STRING", "text/html"]:
            expect_equal(f"xclip -o -t {target} after Copy as a table", clipboard.read(target), expected)
        # The Paste button, where the browser lets the page read the clipboard.
        # A lone LF in a cell, which stays content only if CR LF reach the page.
        more = "x\ty\r\n€\n①\r\n".encode()
        clipboard.offer(more)
        browser.driver.execute_cdp_cmd("Browser.grantPermissions",
                                       {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        browser.driver.find_element("id", "paste").click()
        time.sleep(0.5)
        expect_equal("pasted by the Paste button", browser.table(), pipe(program, more).decode())


@case
def no_localhost(page, program):
    """The tests reach the browser where /etc/hosts does not name localhost
    (a bare debootstrap): edge_tables, run in a mount namespace of its own
    whose /etc/hosts names only other hosts. Where the machine allows no such
    namespace (a chroot, some containers), edge_tables runs with the name
    unknown to this script's own resolver instead, which is where Selenium
    looks it up; chromedriver reaches Chromium through a pipe, by no name."""
    import shutil
    page_url(page)
    this = [sys.executable, os.path.abspath(__file__), "edge_tables", page, program]
    with tempfile.NamedTemporaryFile("w", prefix="brisvol-hosts-") as hosts:
        hosts.write("127.0.0.1 elsewhere\n::1 elsewhere6\n")
        hosts.flush()
        # Root makes the mount namespace itself; anyone else as root of a user namespace.
        unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
        if shutil.which("unshare") and subprocess.run(unshare + ["true"], stderr=subprocess.DEVNULL).returncode == 0:
            inner = ('mount --bind "$0" /etc/hosts || exit 3; '
                     'if getent hosts localhost; then echo "localhost still resolves"; exit 3; fi; exec "$@"')
            command, environment = unshare + ["sh", "-c", inner, hosts.name] + this, None
        else:
            print(f"{' '.join(unshare)} is not allowed here: localhost unknown to the script's resolver alone")
            command, environment = this, {**os.environ, UNKNOWN_LOCALHOST: "1"}
        run = subprocess.run(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=240)
    if run.returncode != 0:
        raise AssertionError(f"without localhost, exit {run.returncode}: {run.stdout.strip()}")


def screenshot(page, program, output):
    """Not a test: the picture of the page after a paste of the example sheet
    and a row beyond ASCII, with the example attributes, for the README."""
    with open(os.path.join(ROOT, "examples", "sheet.txt"), encoding="utf-8", newline="") as sheet:
        cells = sheet.read() + "山田\t東京 ①\t€ 😀\r\n"
    with open(os.path.join(ROOT, "examples", "brisvol.ini"), encoding="utf-8", newline="") as ini:
        attributes = ini.read()
    with Browser() as browser:
        browser.viewport(1280, 800)
        browser.open(page_url(page))
        browser.set_attributes(attributes)
        browser.paste(cells)
        browser.run("document.activeElement.blur();")
        time.sleep(0.5)  # the preview's frame laid out
        browser.driver.save_screenshot(output)


if __name__ == "__main__":
    forget_localhost_if_asked()
    main(sys.argv[1:], tools=[screenshot])
