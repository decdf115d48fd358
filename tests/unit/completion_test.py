#!/usr/bin/python3
"""brisvol-pipe's bash completion in a real interactive bash on a pty: names
holding spaces complete whole, as FILE and after --attributes (as the next
word and after "="), and a folder holding spaces leads into itself.

Each case types its line with its Tabs into a fresh bash, then Enter; a
shell function named brisvol-pipe prints each word it is given as <word>,
so what the completion made of the line is what it prints.

Usage: completion_test.py COMPLETION-FILE"""
import os
import pty
import select
import shutil
import sys
import tempfile
import time

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# The keys typed, and the words the command is then run with.
CASES = [
    ("brisvol-pipe my\t", ["my cells.tsv"]),
    ("brisvol-pipe --attributes my\t my\t", ["--attributes", "my cells.tsv", "my cells.tsv"]),
    ("brisvol-pipe --attributes=my\t", ["--attributes=my cells.tsv"]),
    ("brisvol-pipe o\ta\t", ["other folder/a b.ini"]),
    ("brisvol-pipe --codepage 6500\t", ["--codepage", "65001"]),
    ("brisvol-pipe --att\tmy\t", ["--attributes", "my cells.tsv"]),
]


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


def typed(keys, directory, setup, limit=20):
    """What an interactive bash in `directory` prints when `keys` are typed
    after `setup`, up to its exit."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        env = {"PATH": "/usr/bin:/bin", "HOME": directory, "TERM": "dumb", "INPUTRC": "/dev/null",
               "LC_ALL": "C.UTF-8"}
        os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
    os.write(fd, (setup + "\n" + keys + "\nexit\n").encode())
    output = b""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the shell has gone
            break
        if not chunk:
            break
        output += chunk
    os.close(fd)
    os.waitpid(pid, 0)
    return output.decode(errors="replace")


def main():
    completion = os.path.abspath(sys.argv[1])
    if not os.path.exists(BASH_COMPLETION):
        skip(f"{BASH_COMPLETION} is missing (Debian's bash-completion)")
    directory = tempfile.mkdtemp(prefix="brisvol-completion-")
    try:
        open(os.path.join(directory, "my cells.tsv"), "w").close()
        os.mkdir(os.path.join(directory, "other folder"))
        open(os.path.join(directory, "other folder", "a b.ini"), "w").close()
        setup = ("bind 'set bell-style none'; PS1='$ '; "
                 f"source {BASH_COMPLETION}; source {completion}; "
                 "brisvol-pipe() { printf '<%s>\\n' \"$@\"; echo '<end>'; }")
        failed = 0
        for keys, words in CASES:
            output = typed(keys, directory, setup)
            printed = [line.strip()[1:-1] for line in output.splitlines()
                       if line.strip().startswith("<") and line.strip().endswith(">")]
            got = printed[:printed.index("end")] if "end" in printed else printed
            if got != words:
                failed += 1
                print(f"FAILED {keys!r}: run with {got}, not {words}\n--- the terminal:\n{output}\n---")
            else:
                print(f"ok {keys!r}: {words}")
        sys.exit(1 if failed else 0)
    finally:
        shutil.rmtree(directory)


if __name__ == "__main__":
    main()
