#!/usr/bin/env python3
"""Runs fxplot in a real terminal, a tmux pane of a known size, and checks
from the pane's contents: that a picture without a size fills the pane (as
many lines as the pane less the one left for what follows, the x labels
reaching the right edge, no line wrapped, the braille curve drawn); that a
pane narrower than a picture gets a message and status 2, not a wrapped
picture; that the legend of eight curves counts toward the pane's lines;
that '-' asks for the formula on standard error; and that the curves are
coloured on a terminal unless NO_COLOR is set, the eighth in a colour that
shows on a light background too.

    terminal_check.py FXPLOT TMUX
"""
import os
import shlex
import subprocess
import sys
import tempfile
import time

SIZES = [(60, 18), (101, 30)]


class Pane:
    """A fresh pane of width x height running command, on a server of our
    own, in a directory of our own, with no user config."""

    def __init__(self, tmux, command, width, height, env_extra=None):
        self.place = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, TMUX_TMPDIR=self.place.name, LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        self.env.pop("NO_COLOR", None)
        self.env.update(env_extra or {})
        self.base = [tmux, "-u", "-L", "fxplot_test", "-f", "/dev/null"]
        subprocess.run(
            self.base + ["new-session", "-d", "-x", str(width), "-y", str(height),
                         f"{command}; printf 'END %s' $?; exec sleep 60"],
            env=self.env, check=True)

    def screen(self, escapes=False):
        flags = ["-p", "-e"] if escapes else ["-p"]
        return subprocess.run(self.base + ["capture-pane"] + flags, env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def wait_for(self, text, escapes=False):
        """The pane's lines once text shows, or after 20 seconds."""
        deadline = time.monotonic() + 20
        while True:
            screen = self.screen(escapes)
            if text in screen or time.monotonic() > deadline:
                return screen.split("\n")
            time.sleep(0.05)

    def keys(self, *keys):
        subprocess.run(self.base + ["send-keys"] + list(keys), env=self.env, check=True)

    def close(self):
        subprocess.run(self.base + ["kill-server"], env=self.env)
        self.place.cleanup()


def run_in_pane(tmux, command, width, height, escapes=False, env_extra=None):
    pane = Pane(tmux, command, width, height, env_extra)
    try:
        return pane.wait_for("END", escapes)
    finally:
        pane.close()


def braille(lines):
    return sum(1 for line in lines for c in line if 0x2801 <= ord(c) <= 0x28FF)


def main():
    fxplot, tmux = sys.argv[1], sys.argv[2]
    plot = shlex.quote(fxplot)
    failures = []
    for width, height in SIZES:
        lines = run_in_pane(tmux, plot + " 'sin(x)*x'", width, height)
        where = f"{width}x{height}: "
        if len(lines) < height or lines[height - 1] != "END 0":
            failures.append(where + "not height - 1 lines of picture, then END where a prompt"
                            " would be:\n" + "\n".join(lines))
            continue
        picture = lines[: height - 1]
        # The legend, the frame's top border, then the first row.
        if not picture[2].lstrip()[:1].isdigit():
            failures.append(where + "the first row does not start with the y label: "
                            + picture[2])
        if not (len(picture[-1]) == width and picture[-1].endswith("10")):
            failures.append(where + "the x labels do not reach the right edge: "
                            + repr(picture[-1]))
        if any(len(line) > width for line in picture):
            failures.append(where + "a line is wider than the pane")
        if braille(picture) < width:
            failures.append(where + f"only {braille(picture)} braille cells drawn")

    # Too narrow, or too short, for any picture: a message, status 2, no
    # picture; and a width the pane cannot hold is refused too.
    for width, height, args, message in [
            (25, 20, "", "the terminal is 25 columns wide"),
            (60, 5, "", "the terminal is 5 lines high"),
            (60, 20, "--width 80 ", "--width 80 is wider than the terminal, 60 columns")]:
        lines = run_in_pane(tmux, plot + " " + args + "'sin(x)*x'", width, height)
        text = "".join(lines)  # the message may wrap
        where = f"{width}x{height} {args}: "
        if "END 2" not in text or message not in text:
            failures.append(where + "no refusal:\n" + "\n".join(lines))
        if braille(lines) > 0:
            failures.append(where + "a picture was drawn:\n" + "\n".join(lines))

    # Eight curves in a 30x8 pane: the legend's lines count toward the
    # height, so the whole picture, its legend first, stays on the screen.
    formulas = " ".join(f"'x+{k}'" for k in range(8))
    lines = run_in_pane(tmux, plot + " " + formulas, 30, 8)
    if lines[:1] != ["─── x+0  ─*─ x+1  ─o─ x+2"] or lines[7:8] != ["END 0"]:
        failures.append("30x8, eight curves: not the legend first and 7 lines:\n"
                        + "\n".join(lines))

    # '-' on a terminal asks for the formula with a prompt of fxplot's own.
    pane = Pane(tmux, plot + " -", 60, 20)
    try:
        asked = pane.wait_for("fxplot: enter f(x):")
        if not any(line.startswith("fxplot: enter f(x):") for line in asked):
            failures.append("no prompt for '-':\n" + "\n".join(asked))
        pane.keys("x^2", "Enter")
        drawn = pane.wait_for("END")
        if not any("END 0" in line for line in drawn) or braille(drawn) < 20:
            failures.append("no picture after the prompt:\n" + "\n".join(drawn))
    finally:
        pane.close()

    # Colour on a terminal, unless NO_COLOR says otherwise.
    blue = "\x1b[34m"
    coloured = run_in_pane(tmux, plot + " 'sin(x)' 'cos(x)'", 60, 20, escapes=True)
    if not any(blue in line for line in coloured):
        failures.append("no colour on a terminal:\n" + "\n".join(coloured))
    plain = run_in_pane(tmux, plot + " 'sin(x)' 'cos(x)'", 60, 20, escapes=True,
                        env_extra={"NO_COLOR": "1"})
    if any("\x1b[3" in line for line in plain):
        failures.append("colour with NO_COLOR set:\n" + "\n".join(plain))
    # The eighth curve's colour is no white, which a light background hides.
    eight = run_in_pane(tmux, plot + " " + formulas, 80, 20, escapes=True)
    legend = eight[0] if eight else ""
    if "\x1b[37m" in legend or "\x1b[94m" not in legend:
        failures.append("the eighth colour is not bright blue:\n" + repr(legend))

    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
