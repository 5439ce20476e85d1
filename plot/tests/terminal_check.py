#!/usr/bin/env python3
"""Runs fxplot without a size in a real terminal, a tmux pane of a known
size, and checks from the pane's contents that the picture fills it: as many
lines as the pane less the one left for what follows, the x labels reaching
the right edge, no line wrapped, the braille curve drawn.

    terminal_check.py FXPLOT TMUX
"""
import os
import shlex
import subprocess
import sys
import tempfile
import time

SIZES = [(60, 18), (101, 30)]


def run_in_pane(tmux, command, width, height):
    """The text of a fresh pane of width x height after command has run."""
    with tempfile.TemporaryDirectory() as place:
        # A server of our own, in a directory of our own, with no user config.
        env = dict(os.environ, TMUX_TMPDIR=place, LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        base = [tmux, "-u", "-L", "fxplot_test", "-f", "/dev/null"]
        subprocess.run(
            base + ["new-session", "-d", "-x", str(width), "-y", str(height),
                    f"{command}; printf END; exec sleep 60"],
            env=env, check=True)
        try:
            deadline = time.monotonic() + 20
            while True:
                screen = subprocess.run(base + ["capture-pane", "-p"], env=env, check=True,
                                        capture_output=True, text=True).stdout
                if "END" in screen or time.monotonic() > deadline:
                    return screen.split("\n")
                time.sleep(0.05)
        finally:
            subprocess.run(base + ["kill-server"], env=env)


def main():
    fxplot, tmux = sys.argv[1], sys.argv[2]
    failures = []
    for width, height in SIZES:
        lines = run_in_pane(tmux, shlex.quote(fxplot) + " 'sin(x)*x'", width, height)
        where = f"{width}x{height}: "
        if len(lines) < height or lines[height - 1] != "END":
            failures.append(where + "not height - 1 lines of picture, then END where a prompt"
                            " would be:\n" + "\n".join(lines))
            continue
        picture = lines[: height - 1]
        if not picture[0].lstrip()[:1].isdigit():
            failures.append(where + "the top line does not start with the y label: "
                            + picture[0])
        if not (len(picture[-1]) == width and picture[-1].endswith("10")):
            failures.append(where + "the x labels do not reach the right edge: "
                            + repr(picture[-1]))
        if any(len(line) > width for line in picture):
            failures.append(where + "a line is wider than the pane")
        dots = sum(1 for line in picture for c in line if 0x2801 <= ord(c) <= 0x28FF)
        if dots < width:
            failures.append(where + f"only {dots} braille cells drawn")
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
