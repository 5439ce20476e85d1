#!/usr/bin/env python3
"""Checks fxplot's PNG and PDF pictures, which cairo draws from the same list
of primitives as the SVG: the files start as their formats do; the PNG puts
each curve's ink where the SVG of the same plot, rendered by rsvg-convert,
puts it, within a few pixels; and the PDF renders with pdftoppm, its curve
where the PNG's is.

    cairo_check.py FXPLOT RSVG_CONVERT PDFTOPPM
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_rgba import png_rgba  # noqa: E402

COLOURS = [(0x1f, 0x5f, 0xbf), (0xd6, 0x27, 0x28), (0x2c, 0xa0, 0x2c)]
SIZE = ["--width", "50", "--height", "16"]  # 400x256 pixels, quick to decode


def ink(rows, colour, area):
    """For each column of the plotting area, the mean row of the pixels near
    the colour, or None: the curve's place, its legend's sample left out."""
    left, top, right, bottom = area
    columns = []
    for x in range(left, right):
        ys = [y for y in range(top, bottom)
              if sum(abs(p - q) for p, q in zip(rows[y][x], colour)) < 60]
        columns.append(sum(ys) / len(ys) if ys else None)
    return columns


def span(rows, colour, area):
    """For each column of the plotting area, the least and the greatest row
    of the pixels near the colour, or None."""
    left, top, right, bottom = area
    columns = []
    for x in range(left, right):
        ys = [y for y in range(top, bottom)
              if sum(abs(p - q) for p, q in zip(rows[y][x], colour)) < 120]
        columns.append((min(ys), max(ys)) if ys else None)
    return columns


def within(what, inner, outer, tolerance, failures):
    """The PDF's ink, rendered by another renderer with its own smoothing,
    lies in each column within the PNG's, give or take tolerance rows, and
    in most of its columns."""
    both = [(p, q) for p, q in zip(inner, outer) if p is not None and q is not None]
    if len(both) < 0.8 * sum(1 for q in outer if q is not None):
        failures.append(f"{what}: ink in {len(both)} columns of the PNG's")
        return
    out = [p for p, q in both if p < q[0] - tolerance or p > q[1] + tolerance]
    if out:
        failures.append(f"{what}: ink outside the PNG's in {len(out)} columns")


def plot_area(svg_path):
    """The plotting area's pixels, from the SVG's rect with id plot."""
    root = ET.parse(svg_path).getroot()
    r = root.find(".//{http://www.w3.org/2000/svg}rect[@id='plot']")
    x, y = float(r.get("x")), float(r.get("y"))
    return (int(x) + 1, int(y) + 1, int(x + float(r.get("width"))),
            int(y + float(r.get("height"))))


def compare(what, a, b, tolerance, failures):
    """Every column inked in both within tolerance rows; most columns inked
    in one are inked in the other."""
    both = [(p, q) for p, q in zip(a, b) if p is not None and q is not None]
    either = [1 for p, q in zip(a, b) if p is not None or q is not None]
    if len(both) < 0.9 * len(either) or not both:
        failures.append(f"{what}: ink in {len(both)} columns of both, of {len(either)}")
        return
    worst = max(abs(p - q) for p, q in both)
    if worst > tolerance:
        failures.append(f"{what}: ink {worst:.1f} rows apart")


def main():
    fxplot, rsvg, pdftoppm = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as d:
        plots = [["sin(x)", "x/3", "if(x < 0, -x/4, x^2/20)"],
                 ["--logy", "--title", "exp", "--xlabel", "x", "--ylabel", "y", "exp(x)"],
                 ["tan(x)"]]
        for k, args in enumerate(plots):
            what = " ".join(args)
            out = {}
            for ext in ("svg", "png", "pdf"):
                out[ext] = os.path.join(d, f"plot{k}.{ext}")
                subprocess.run([fxplot, "--output", out[ext]] + SIZE + args, check=True)
            with open(out["png"], "rb") as f:
                png = f.read()
            with open(out["pdf"], "rb") as f:
                pdf = f.read()
            if png[:8] != b"\x89PNG\r\n\x1a\n":
                failures.append(f"{what}: the PNG starts {png[:8]!r}")
                continue
            if pdf[:5] != b"%PDF-" or b"%%EOF" not in pdf[-32:]:
                failures.append(f"{what}: the PDF starts {pdf[:5]!r}, ends {pdf[-8:]!r}")
                continue
            rendered = subprocess.run([rsvg, out["svg"]], check=True, capture_output=True).stdout
            w, h, from_png = png_rgba(png)
            ws, hs, from_svg = png_rgba(rendered)
            if (w, h) != (ws, hs):
                failures.append(f"{what}: PNG {w}x{h}, SVG {ws}x{hs}")
                continue
            # pdftoppm at 72 dots per inch: a point of the PDF, a pixel.
            base = os.path.join(d, f"pdf{k}")
            subprocess.run([pdftoppm, "-png", "-r", "72", "-singlefile", out["pdf"], base],
                           check=True)
            with open(base + ".png", "rb") as f:
                wp, hp, from_pdf = png_rgba(f.read())
            if (wp, hp) != (w, h):
                failures.append(f"{what}: PDF rendered {wp}x{hp}, not {w}x{h}")
                continue
            area = plot_area(out["svg"])
            curves = 3 if k == 0 else 1
            for c in range(curves):
                from_png_ink = ink(from_png, COLOURS[c], area)
                compare(f"{what}: curve {c + 1}, PNG against SVG", from_png_ink,
                        ink(from_svg, COLOURS[c], area), 2, failures)
                within(f"{what}: curve {c + 1}, PDF against PNG",
                       ink(from_pdf, COLOURS[c], area), span(from_png, COLOURS[c], area), 2,
                       failures)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
