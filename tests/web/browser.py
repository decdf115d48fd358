"""Chromium driven by Selenium for the page's tests and its benchmark: the
browser (headless, or on an X display), brisvol-pipe to compare with, and
what the page is handed the way a user hands it text.

Everything here is Debian's: chromium, chromium-driver, python3-selenium,
run by /usr/bin/python3.
"""
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class Skip(Exception):
    """The test cannot run here; the message says why."""


def pipe(program, cells, attributes=None, lf=False, options=()):
    """brisvol-pipe's table of the bytes `cells`, with the attribute file's
    bytes `attributes` and the further `options` (--header, --escape)."""
    with tempfile.TemporaryDirectory(prefix="brisvol-web-") as scratch:
        command = [program]
        if attributes is not None:
            path = os.path.join(scratch, "attributes")
            with open(path, "wb") as out:
                out.write(attributes)
            command += ["--attributes", path]
        if lf:
            command.append("--lf")
        command += options
        return subprocess.run(command, input=cells, stdout=subprocess.PIPE, check=True).stdout


@contextlib.contextmanager
def x_display():
    """A private Xvfb server; yields its DISPLAY."""
    if shutil.which("Xvfb") is None:
        raise Skip("Xvfb is not installed (apt-get install xvfb)")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise Skip("Xvfb did not start")
        yield ":" + number
    finally:
        server.terminate()
        server.wait()


class XClipboard:
    """The X clipboard of `display`, through xclip: `offer` puts bytes there
    (an xclip holds them until another program takes the clipboard), `read`
    takes what it holds, as text or as `target`."""

    def __init__(self, display):
        if shutil.which("xclip") is None:
            raise Skip("xclip is not installed (apt-get install xclip)")
        self.environment = dict(os.environ, DISPLAY=display)
        self.holders = []

    def offer(self, data):
        holder = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, env=self.environment)
        holder.communicate(data)
        self.holders.append(holder)

    def read(self, target=None, timeout=10):
        command = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.environment,
                              timeout=timeout).stdout

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for holder in self.holders:
            if holder.poll() is None:
                holder.terminate()
            holder.wait()


class ChromeDriver:
    """chromedriver on a port of its own choosing, reached at 127.0.0.1: the
    name localhost, which Selenium's Service would use, is not in every
    /etc/hosts (a bare debootstrap has none)."""

    def __init__(self, environment, log):
        with open(log, "wb") as out:
            self.process = subprocess.Popen([CHROMEDRIVER, "--port=0"], stdout=out, stderr=subprocess.STDOUT,
                                            env=environment)
        deadline = time.monotonic() + 30
        while True:
            with open(log, encoding="utf-8", errors="replace") as text:
                started = re.search(r"started successfully on port (\d+)", text.read())
            if started:
                self.url = f"http://127.0.0.1:{started[1]}"
                return
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"{CHROMEDRIVER} did not start (see {log})")
            time.sleep(0.05)

    def session(self, options):
        """A Selenium session of a new browser through this chromedriver."""
        from selenium.webdriver import Remote
        from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

        class Driver(Remote):
            def execute_cdp_cmd(self, command, parameters):
                return self.execute("executeCdpCommand", {"cmd": command, "params": parameters})["value"]

        connection = ChromiumRemoteConnection(self.url, vendor_prefix="goog", browser_name="chrome",
                                              keep_alive=True, ignore_proxy=True)
        return Driver(command_executor=connection, options=options)

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Browser:
    """One Chromium with an empty profile of its own; headless unless given a
    DISPLAY. `language` sets the browser's language."""

    def __init__(self, display=None, language=None, downloads=None):
        try:
            from selenium import webdriver
        except ImportError:
            raise Skip("python3-selenium is not installed (apt-get install python3-selenium)")
        for program in (CHROMIUM, CHROMEDRIVER):
            if not os.access(program, os.X_OK):
                raise Skip(f"{program} is not installed (apt-get install chromium chromium-driver)")
        self.profile = tempfile.mkdtemp(prefix="brisvol-chromium-")
        self.downloads = downloads or os.path.join(self.profile, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1000,1200",
                 "--user-data-dir=" + self.profile,
                 # chromedriver talks to the browser over a pipe, not by the name localhost
                 "--remote-debugging-pipe"]
        if display is None:
            flags.append("--headless")
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        if language:
            # The language list (navigator.languages); --lang does nothing without Debian's chromium-l10n.
            flags.append("--accept-lang=" + language)
        for flag in flags:
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        environment = dict(os.environ)
        if display is not None:
            environment["DISPLAY"] = display
        self.chromedriver = None
        try:
            self.chromedriver = ChromeDriver(environment, os.path.join(self.profile, "chromedriver.log"))
            self.driver = self.chromedriver.session(options)
        except Exception as error:
            if self.chromedriver:
                self.chromedriver.stop()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise Skip(f"Chromium cannot start here: {str(error).splitlines()[0]}")
        self.driver.set_script_timeout(120)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.chromedriver.stop()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def open(self, url, ready="yes"):
        """Opens the page and waits until its converter has started (or, for
        `ready` "failed", has said that it cannot)."""
        self.driver.get(url)
        state = self.driver.execute_async_script(
            "const done = arguments[0];"
            "const wait = () => document.documentElement.dataset.ready ? done(document.documentElement.dataset.ready)"
            " : setTimeout(wait, 20);"
            "wait();")
        if state != ready:
            raise AssertionError(f"the page's converter: {state}, not {ready}")

    def viewport(self, width, height):
        """Lays the page out as a window of that many CSS pixels shows it."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def hand_over(self, text, name="__text", chunk=4 << 20):
        """Puts a long text into the page as window[name], in pieces."""
        self.run(f"window.{name} = [];")
        for at in range(0, len(text), chunk):
            self.run(f"window.{name}.push(arguments[0]);", text[at:at + chunk])
        self.run(f"window.{name} = window.{name}.join('');")

    def set_attributes(self, text):
        """Puts `text` into the attributes field as typing would."""
        self.run("const field = document.getElementById('attributes'); field.value = arguments[0];"
                 "field.dispatchEvent(new Event('input'));", text)

    def settle(self):
        """Waits until the page's worker has done what it was asked."""
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "const wait = () => document.getElementById('result').getAttribute('aria-busy') === 'true'"
            " ? setTimeout(wait, 10) : done();"
            "wait();")

    def shown(self):
        """What the page shows once it has settled: the table text, the
        counts and the message."""
        self.settle()
        return tuple(self.run("return ['table', 'counts', 'message'].map(id => document.getElementById(id).textContent);"))

    def table(self):
        """The table text the page shows."""
        return self.shown()[0]

    def press(self, button, timeout=120):
        """Clicks `button` and waits for the message it gives; returns it."""
        self.run("document.getElementById('message').textContent = '';")
        self.driver.find_element("id", button).click()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            said = self.shown()[2]
            if said:
                return said
            time.sleep(0.1)
        raise AssertionError(f"{button} gave no message in {timeout} s")

    def paste(self, text=None, name=None, data=None, picture=False):
        """Pastes `text` (or window[name]) into the cells field as a paste
        event whose text/plain is exactly that text, or one that carries the
        types and texts of `data` and, with `picture`, a PNG file; returns
        what the page then shows (see shown)."""
        self.run(
            "const [text, name, types, picture] = arguments;"
            "const data = new DataTransfer();"
            "if (types) for (const type in types) data.setData(type, types[type]);"
            "else data.setData('text/plain', name ? window[name] : text);"
            "if (picture) data.items.add(new File([new Uint8Array([137, 80, 78, 71])], 'a.png', {type: 'image/png'}));"
            "const cells = document.getElementById('cells');"
            "cells.focus();"
            "cells.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));",
            text, name, data, picture)
        return self.shown()

    def requests(self):
        """The URLs of the requests the browser sent since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console_errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def downloaded(self, name, timeout=60, read=True):
        """The bytes of a finished download (or, not `read`, its path)."""
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            partial = [n for n in os.listdir(self.downloads) if n.endswith(".crdownload")]
            if os.path.exists(path) and not partial:
                if not read:
                    return path
                with open(path, "rb") as saved:
                    return saved.read()
            time.sleep(0.1)
        raise AssertionError(f"no download {name} in {timeout} s: {os.listdir(self.downloads)}")


# Set to 1, the name localhost is unknown to this process (no_localhost,
# where the machine allows no namespace with another /etc/hosts).
UNKNOWN_LOCALHOST = "BRISVOL_UNKNOWN_LOCALHOST"


def forget_localhost_if_asked():
    """Where UNKNOWN_LOCALHOST asks for it, this process's resolver knows no
    localhost, as on a machine whose /etc/hosts does not name it."""
    if os.environ.get(UNKNOWN_LOCALHOST) != "1":
        return
    import socket

    def unknown(lookup):
        def look_up(host, *rest, **named):
            name = host.decode() if isinstance(host, bytes) else host
            if isinstance(name, str) and name.lower().rstrip(".") == "localhost":
                raise socket.gaierror(socket.EAI_NONAME, "Name or service not known")
            return lookup(host, *rest, **named)
        return look_up
    socket.getaddrinfo = unknown(socket.getaddrinfo)
    socket.gethostbyname = unknown(socket.gethostbyname)


# The test cases, by name, as @case marks them.
CASES = {}


def case(function=None, *, big=False):
    """Marks a test case of the script, so that --list names it and ctest
    runs it; `big` for one that needs a browser of gigabytes, which runs
    alone."""
    def mark(function):
        function.big = big
        CASES[function.__name__] = function
        return function
    return mark(function) if function else mark


def main(argv, tools=()):
    """Runs the case (or one of `tools`, functions that are no test) named
    on the command line; exits 77 when it cannot run. --list prints the test
    cases, one a line, `NAME big` for a big one."""
    name = argv[0] if argv else ""
    if name == "--list":
        for key, function in CASES.items():
            print(key + (" big" if function.big else ""))
        return
    cases = {**CASES, **{tool.__name__: tool for tool in tools}}
    if name not in cases:
        sys.exit(f"usage: {sys.argv[0]} CASE [ARGUMENT...], CASE one of {', '.join(cases)}")
    try:
        cases[name](*argv[1:])
    except Skip as reason:
        # Where the CI has installed everything, a case that cannot run is a failure.
        if os.environ.get("CI") == "true":
            print(f"failed: CI=true, and this case cannot run: {reason}")
            sys.exit(1)
        print(f"skipped: {reason}")
        sys.exit(SKIP)
    print(f"{name}: passed")
