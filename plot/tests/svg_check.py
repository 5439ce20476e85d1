#!/usr/bin/env python3
"""Renders fxplot's SVG pictures with rsvg-convert and checks the pixels: the
curve's colour lies along the curve and nowhere it should not be.

    svg_check.py FXPLOT RSVG_CONVERT
"""
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def png_rgba(data):
    """The width, height and rows of RGBA pixels of an 8-bit RGBA or RGB PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i : i + 3]) for i in range(0, stride, bpp)])
        previous = line
    return width, height, rows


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

    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


sys.exit(main())
