#!/usr/bin/python3
"""skipped.py JUNIT: prints each test that ctest skipped, with its reason.

ctest itself shows a skipped test only as "***Skipped". JUNIT is the file
that `ctest --output-junit` wrote; the reason is what the test said on its
output: its lines that hold "skipped: ", else its last line.
"""
import sys
import xml.etree.ElementTree as ElementTree

MARK = "skipped: "


def reason(output):
    lines = [line for line in output.splitlines() if line.strip()]
    said = [line[line.index(MARK) + len(MARK):] for line in lines if MARK in line]
    return "; ".join(said) if said else (lines[-1] if lines else "(it said nothing)")


def main(junit):
    try:
        suite = ElementTree.parse(junit).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"skipped.py: cannot read {junit}: {error}", file=sys.stderr)
        return 1
    skipped = [(case.get("name"), reason(case.findtext("system-out") or ""))
               for case in suite.iter("testcase") if case.find("skipped") is not None]
    if skipped:
        print("the tests that skipped, and why:")
        for name, why in skipped:
            print(f"  {name}: {why}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: skipped.py JUNIT")
    sys.exit(main(sys.argv[1]))
