#!/usr/bin/python3
"""Writes the self-contained page: the template with the style, the scripts
(the module's, then the page's) and the version put in, and a
Content-Security-Policy that allows exactly that inline script and style,
by their SHA-256 hashes, and nothing from anywhere else. The page runs the
same script again as its worker, from a blob: URL of its own text, which is
all that worker-src allows.

make_page.py TEMPLATE STYLE VERSION OUTPUT SCRIPT...
"""
import base64
import hashlib
import re
import sys


def inline(name, text, end_tag):
    # The parser ends an element at its end tag and turns CR LF into LF
    # before the browser hashes the text: neither may be in it.
    if re.search(r"</" + end_tag, text, re.IGNORECASE) or "<!--" in text or "\r" in text:
        sys.exit(f"make_page.py: {name} cannot be put inline as it is")
    return text


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main():
    template, style_file, version, output, *script_files = sys.argv[1:]
    read = lambda name: open(name, encoding="utf-8", newline="").read()
    style = inline(style_file, read(style_file), "style")
    script = inline("the scripts", "\n".join(read(name) for name in script_files), "script")
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src data:",
        "worker-src blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read(template)
    for key, value in (("@CSP@", csp), ("@VERSION@", version), ("@STYLE@", style), ("@SCRIPT@", script)):
        if page.count(key) != 1:
            sys.exit(f"make_page.py: {template} needs {key} once")
        page = page.replace(key, value, 1)
    with open(output, "w", encoding="utf-8", newline="") as out:
        out.write(page)


main()
