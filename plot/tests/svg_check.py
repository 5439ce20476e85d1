#!/usr/bin/env python3
"""Renders fxplot's SVG pictures with rsvg-convert and checks the pixels: the
curve's colour lies along the curve and nowhere it should not be.

    svg_check.py FXPLOT RSVG_CONVERT
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_rgba import png_rgba  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"


class Picture:
    def __init__(self, fxplot, rsvg, args):
        size = ["--width", "50", "--height", "16"]  # 400x256 pixels, quick to decode
        svg = subprocess.run([fxplot, "--svg", "-"] + size + args, check=True, capture_output=True).stdout
        root = ET.fromstring(svg)
        self.title = root.find(SVG + "title").text
        plot = root.find(f".//{SVG}rect[@id='plot']")
        self.left, self.top = float(plot.get("x")), float(plot.get("y"))
        self.width, self.height = float(plot.get("width")), float(plot.get("height"))
        stroke = root.find(f".//{SVG}path[@id='curve1']").get("stroke")
        self.colour = tuple(int(stroke[i : i + 2], 16) for i in (1, 3, 5))
        png = subprocess.run([rsvg], input=svg, check=True, capture_output=True).stdout
        w, h, self.rows = png_rgba(png)
        assert (w, h) == (int(root.get("width")), int(root.get("height"))), "PNG size"

    def is_curve(self, x, y):
        r, g, b = self.rows[y][x]
        return sum(abs(p - q) for p, q in zip((r, g, b), self.colour)) < 60

    def curve_pixels(self, x0, x1, y0, y1, window):
        """Curve-coloured pixels in a box of the plane, window = (xmin, xmax, ymin, ymax)."""
        xmin, xmax, ymin, ymax = window
        px = lambda x: self.left + (x - xmin) / (xmax - xmin) * self.width
        py = lambda y: self.top + (ymax - y) / (ymax - ymin) * self.height
        count = 0
        for y in range(int(py(y1)), int(py(y0)) + 1):
            for x in range(int(px(x0)), int(px(x1)) + 1):
                count += self.is_curve(x, y)
        return count


failures = []


def check(what, condition):
    if not condition:
        failures.append(what)


# ---- Geometry: the picture parsed, its labels rendered alone. ----

SUPERSCRIPTS = {"⁰": "0", "¹": "1", "²": "2", "³": "3", "⁴": "4", "⁵": "5", "⁶": "6", "⁷": "7",
                "⁸": "8", "⁹": "9", "⁻": "-"}


def label_value(text):
    """The number a tick label names: plain, or m×10ⁿ, or 10ⁿ."""
    text = text.replace("−", "-")
    if "10" in text and any(c in SUPERSCRIPTS for c in text):
        mantissa, _, power = text.rpartition("10")
        mantissa = mantissa.rstrip("×")
        exponent = int("".join(SUPERSCRIPTS[c] for c in power))
        m = 1.0 if mantissa in ("", "+") else -1.0 if mantissa == "-" else float(mantissa)
        return m * 10.0 ** exponent
    return float(text)


def hue_colour(k):
    """A saturated colour for label k; neighbours in order far apart in hue."""
    import colorsys
    h = (k * 0.381966) % 1.0
    r, g, b = colorsys.hsv_to_rgb(h, 1.0, 1.0 if 0.1 < h < 0.55 else 0.9)
    return tuple(int(round(255 * v)) for v in (r, g, b))


def ink_boxes(rsvg, root, texts):
    """The bounding box of each text's rendered ink, each text drawn alone in
    a colour of its own on white, as (x0, y0, x1, y1) in pixels."""
    import copy
    svg = copy.deepcopy(root)
    for child in list(svg):
        svg.remove(child)
    svg.append(ET.Element(SVG + "rect", {"width": "100%", "height": "100%", "fill": "#ffffff"}))
    colours = []
    for k, t in enumerate(texts):
        t = copy.deepcopy(t)
        colour = hue_colour(k)
        colours.append(colour)
        t.set("fill", "#%02x%02x%02x" % colour)
        svg.append(t)
    data = ET.tostring(svg)
    png = subprocess.run([rsvg], input=data, check=True, capture_output=True).stdout
    w, h, rows = png_rgba(png)
    boxes = [None] * len(texts)
    for y in range(h):
        row = rows[y]
        for x in range(w):
            p = row[x]
            low = min(p)
            if low > 127:  # faint or white: the edge of a glyph tells nothing
                continue
            a = 1 - low / 255
            pure = tuple((v - 255 * (1 - a)) / a for v in p)
            k = min(range(len(colours)),
                    key=lambda i: sum((u - v) ** 2 for u, v in zip(pure, colours[i])))
            b = boxes[k]
            boxes[k] = (x, y, x, y) if b is None else (min(b[0], x), min(b[1], y),
                                                     max(b[2], x), max(b[3], y))
    return boxes


def apart(a, b, gap):
    return a[2] + gap < b[0] or b[2] + gap < a[0] or a[3] + gap < b[1] or b[3] + gap < a[1]


def path_points(d):
    import re
    return [(float(x), float(y)) for x, y in re.findall(r"[ML](-?[0-9.]+),(-?[0-9.]+)", d)]


def geometry(fxplot, rsvg, args, x_range, y_range=None, size=None, whole=True):
    import math
    # On a log axis the picture is linear in log10 of the values.
    fx = math.log10 if "--logx" in args else (lambda v: v)
    fy = math.log10 if "--logy" in args else (lambda v: v)
    """Checks one picture: every label inside the picture and clear of its
    neighbours, ticks at the values they name, the curves inside the plot
    area, across the whole of it where whole says the curves are defined at
    both ends. Returns the labels' texts by class, and the font size."""
    size = size or ["--width", "80", "--height", "24"]
    what = " ".join(args) + " " + " ".join(size) + ": "
    svg = subprocess.run([fxplot, "--svg", "-"] + size + args, check=True,
                         capture_output=True).stdout
    root = ET.fromstring(svg)
    width, height = float(root.get("width")), float(root.get("height"))
    plot = root.find(f".//{SVG}rect[@id='plot']")
    left, top = float(plot.get("x")), float(plot.get("y"))
    right, bottom = left + float(plot.get("width")), top + float(plot.get("height"))
    texts = root.findall(f".//{SVG}text")
    boxes = ink_boxes(rsvg, root, texts)
    for t, b in zip(texts, boxes):
        check(what + f"label {t.text!r} is drawn", b is not None)
    drawn = [(t, b) for t, b in zip(texts, boxes) if b is not None]
    for t, b in drawn:
        check(what + f"label {t.text!r} inside the picture {b}",
              b[0] >= 1 and b[1] >= 1 and b[2] <= width - 2 and b[3] <= height - 2)
    for i in range(len(drawn)):
        for j in range(i + 1, len(drawn)):
            # Labels side by side on the x axis are read as one unless a
            # good blank parts them.
            both_x = drawn[i][0].get("class") == drawn[j][0].get("class") == "tick-x"
            gap = 0.6 * float(root.get("font-size")) if both_x else 4
            check(what + f"labels {drawn[i][0].text!r} and {drawn[j][0].text!r} apart",
                  apart(drawn[i][1], drawn[j][1], gap))
    # The ticks: at the values they name, marks at the labels.
    marks_x = {round(float(l.get("x1")), 1) for l in root.findall(f".//{SVG}line")
               if l.get("x1") == l.get("x2") and abs(float(l.get("y1")) - bottom) < 0.01}
    marks_y = {round(float(l.get("y1")), 1) for l in root.findall(f".//{SVG}line")
               if l.get("y1") == l.get("y2") and abs(float(l.get("x2")) - left) < 0.01}
    xs = [(t, b) for t, b in drawn if t.get("class") == "tick-x"]
    ys = [(t, b) for t, b in drawn if t.get("class") == "tick-y"]
    check(what + "at least two x ticks", len(xs) >= 2)
    check(what + "y ticks", len(ys) >= (2 if bottom - top > 100 else 1))
    mark_ends = [float(l.get("y2")) for l in root.findall(f".//{SVG}line")
                 if l.get("x1") == l.get("x2") and abs(float(l.get("y1")) - bottom) < 0.01]
    mark_lefts = [float(l.get("x1")) for l in root.findall(f".//{SVG}line")
                  if l.get("y1") == l.get("y2") and abs(float(l.get("x2")) - left) < 0.01]
    for t, b in xs:
        check(what + f"x label {t.text} clear of the tick marks", all(b[1] > y + 1 for y in mark_ends))
    for t, b in [(t, b) for t, b in drawn if t.get("class") == "tick-y"]:
        check(what + f"y label {t.text} clear of the tick marks", all(b[2] < x - 1 for x in mark_lefts))
    for t, b in xs:
        v = label_value(t.text)
        x = float(t.get("x"))
        expected = left + (fx(v) - fx(x_range[0])) / (fx(x_range[1]) - fx(x_range[0])) * (right - left)
        check(what + f"x tick {t.text} at {x}, not {expected}", abs(x - expected) < 0.02)
        check(what + f"x tick {t.text} has a mark", round(x, 1) in marks_x)
        if not t.text.startswith("−"):  # a minus sign is too faint for the ink boxes to see
            check(what + f"x label {t.text} centred on its tick", abs((b[0] + b[2]) / 2 - x) < 2)
        check(what + f"x label {t.text} under the area", b[1] > bottom)
    values = [fy(label_value(t.text)) for t, _ in ys]
    positions = [float(t.get("y")) for t, _ in ys]
    for (t, b), v, y in zip(ys, values, positions):
        check(what + f"y label {t.text} left of the area", b[2] < left)
        centre = (b[1] + b[3]) / 2
        if y_range:
            lo, hi = fy(y_range[0]), fy(y_range[1])
            mark = top + (hi - v) / (hi - lo) * (bottom - top)
            check(what + f"y tick {t.text} at {mark}", any(abs(m - mark) < 0.06 for m in marks_y))
            check(what + f"y label {t.text} centred on its tick", abs(centre - mark) < 2.5)
    # The ticks are evenly spaced in value and in place, top to bottom.
    for k in range(1, len(values) - 1):
        t = (values[k] - values[0]) / (values[-1] - values[0])
        check(what + f"y tick {values[k]} in proportion to its value",
              abs(positions[0] + t * (positions[-1] - positions[0]) - positions[k]) < 0.02)
    # The curves: every point inside the area (values far outside are drawn
    # just beyond it, where the clipping hides them).
    for path in root.findall(f".//{SVG}path"):
        points = path_points(path.get("d"))
        check(what + "a curve has points", len(points) > 0)
        check(what + "the curve inside the area across",
              all(left - 0.01 <= x <= right + 0.01 for x, _ in points))
        check(what + "the curve inside the area up and down",
              all(top - 2.01 <= y <= bottom + 2.01 for _, y in points))
        if whole:
            check(what + "the curve starts at the area's left edge",
                  abs(min(x for x, _ in points) - left) < 0.01)
            check(what + "the curve ends at the area's right edge",
                  abs(max(x for x, _ in points) - right) < 0.01)
    by_class = {}
    for t in texts:
        by_class.setdefault(t.get("class"), []).append(t.text)
    return by_class, float(root.get("font-size"))


def geometry_checks(fxplot, rsvg):
    # Plain numbers where they fit: 0 to 1000 in steps of a round number.
    labels, small = geometry(fxplot, rsvg, ["--from", "0", "--to", "1000", "exp(x)"], (0, 1000),
                             whole=False)  # infinite beyond x = 709.78
    check("exp: x labels plain, up to 1000", labels["tick-x"][-1] == "1000"
          and all("e" not in s and "×" not in s for s in labels["tick-x"]))
    # A narrow range: labels with the digits that tell them apart, inside.
    labels, _ = geometry(fxplot, rsvg, ["--from", "1", "--to", "1.0000001", "x"], (1, 1.0000001))
    check("narrow: x labels differ", len(set(labels["tick-x"])) == len(labels["tick-x"]))
    # The corner where the lowest y label meets the first x label.
    geometry(fxplot, rsvg, ["--ymin", "-1", "--ymax", "1", "sin(x)"], (-10, 10), (-1, 1))
    geometry(fxplot, rsvg, ["--ymin", "-10", "--ymax", "10", "x"], (-10, 10), (-10, 10),
             ["--width", "40", "--height", "12"])
    # Long labels, many ticks: as many as keep them apart, at several widths.
    for width in ("30", "50", "80", "130"):
        geometry(fxplot, rsvg, ["--from", "123456", "--to", "123457.5", "x"], (123456, 123457.5),
                 None, ["--width", width, "--height", "12"])
    # Powers of ten where plain numbers would be long.
    labels, _ = geometry(fxplot, rsvg, ["--from", "0", "--to", "3e9", "--ymin", "-2e-9",
                                        "--ymax", "2e-9", "x*1e-18"], (0, 3e9), (-2e-9, 2e-9))
    check("large: ×10ⁿ labels", any("×10" in s for s in labels["tick-x"]))
    check("small: ×10ⁿ labels", any("×10⁻" in s for s in labels["tick-y"]))
    # Several curves and their legend.
    labels, _ = geometry(fxplot, rsvg, ["sin(x)", "cos(x)", "x/3", "tan(x)"], (-10, 10))
    check("legend of four", labels["legend"] == ["sin(x)", "cos(x)", "x/3", "tan(x)"])
    # Eight curves in the narrowest picture: every formula named, inside it.
    labels, _ = geometry(fxplot, rsvg, ["x"] * 4 + ["x+x+x+x+x+x+x+x+x+x"] + ["x"] * 3, (-10, 10),
                         None, ["--width", "30", "--height", "16"])
    check("legend of eight", len(labels["legend"]) == 8)
    # Log axes: ticks at powers of ten, in their places.
    labels, _ = geometry(fxplot, rsvg, ["--logx", "--logy", "--from", "0.01", "--to", "100",
                                        "--ymin", "1e-4", "--ymax", "1e4", "x^-2"],
                         (0.01, 100), (1e-4, 1e4))
    import math
    for axis in ("tick-x", "tick-y"):
        values = [label_value(t) for t in labels[axis]]
        check(f"log axes: {axis} at powers of ten: {labels[axis]}",
              len(values) >= 3 and all(abs(math.log10(v) - round(math.log10(v))) < 1e-9
                                       for v in values))
    # One minus sign in a picture: U+2212 in every negative label.
    labels, _ = geometry(fxplot, rsvg, ["--from", "-3", "--to", "3", "x^3"], (-3, 3))
    check("one minus sign", all("-" not in t for t in labels["tick-x"] + labels["tick-y"])
          and any("−" in t for t in labels["tick-x"]))
    # Title and the axes' labels, inside the picture and clear of the rest.
    labels, _ = geometry(fxplot, rsvg, ["--title", "A title", "--xlabel", "time (s)",
                                        "--ylabel", "volts", "sin(x)", "cos(x)"], (-10, 10))
    check("title and labels", labels.get("title") == ["A title"]
          and labels.get("xlabel") == ["time (s)"] and labels.get("ylabel") == ["volts"])

    # The smallest picture, and a large one whose text grows with it.
    geometry(fxplot, rsvg, ["x"], (-10, 10), None, ["--width", "30", "--height", "5"])
    _, large = geometry(fxplot, rsvg, ["--from", "-1000", "--to", "1000", "x^3"], (-1000, 1000),
                        None, ["--width", "200", "--height", "50"])
    check(f"the text grows with the picture: {small} then {large}", large >= 2 * small)



def main():
    fxplot, rsvg = sys.argv[1], sys.argv[2]

    # y = x over a square window: along the diagonal, and nowhere else.
    w = (-10, 10, -10, 10)
    p = Picture(fxplot, rsvg, ["--ymin", "-10", "--ymax", "10", "x"])
    check("the title holds the formula", p.title == "f(x) = x")
    for t in (-8, -4, 0, 4, 8):
        check(f"curve near ({t}, {t})", p.curve_pixels(t - 0.3, t + 0.3, t - 0.3, t + 0.3, w) > 0)
    check("no curve far above the diagonal", p.curve_pixels(-9, -1, 1, 9, w) == 0)
    check("no curve far below the diagonal", p.curve_pixels(1, 9, -9, -1, w) == 0)

    # 1/x: both branches drawn, and no line joins them across the pole. No
    # sample falls on x = 0 in -10..11, so the pole lies between two samples.
    w = (-10, 11, -2, 2)
    p = Picture(fxplot, rsvg, ["--from", "-10", "--to", "11", "--ymin", "-2", "--ymax", "2", "1/x"])
    check("1/x: right branch", p.curve_pixels(4.5, 5.5, 0.1, 0.3, w) > 0)
    check("1/x: left branch", p.curve_pixels(-5.5, -4.5, -0.3, -0.1, w) > 0)
    check("1/x: steep near the pole", p.curve_pixels(0.4, 0.7, 1.4, 2, w) > 0)
    check("1/x: no line across the pole", p.curve_pixels(-0.3, 0.3, -1.2, 1.2, w) == 0)

    # log(x): nothing where it has no value.
    w = (-10, 10, -6, 3)
    p = Picture(fxplot, rsvg, ["--ymin", "-6", "--ymax", "3", "log(x)"])
    check("log: no curve for x < 0", p.curve_pixels(-10, -0.3, -6, 3, w) == 0)
    check("log: curve near (5, log 5)", p.curve_pixels(4.7, 5.3, 1.4, 1.8, w) > 0)

    geometry_checks(fxplot, rsvg)

    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
