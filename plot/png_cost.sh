#!/usr/bin/env bash
# What writing a PNG or a PDF adds to a run of fxplot: whole runs writing the
# same plot as SVG, PNG and PDF, alternated for some rounds, their medians
# and the differences from the SVG's. Built as the release build is, in the
# build directory of plot/cost.sh.
#   plot/png_cost.sh [rounds, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/plot-cost
cmake --preset release -B "$dir" >/dev/null
cmake --build "$dir" --target fxplot >/dev/null
python3 - "$dir/plot/fxplot" "${1:-21}" <<'PY'
import os, statistics, subprocess, sys, tempfile, time
fxplot, rounds = sys.argv[1], int(sys.argv[2])
args = ["sin(x)", "cos(x)", "x/3"]
with tempfile.TemporaryDirectory() as d:
    times = {"svg": [], "png": [], "pdf": []}
    for r in range(rounds + 1):
        for ext in times:
            start = time.perf_counter()
            subprocess.run([fxplot, "--output", os.path.join(d, "p." + ext)] + args, check=True)
            if r > 0:  # the first round warms the caches
                times[ext].append(time.perf_counter() - start)
    svg = statistics.median(times["svg"])
    print(f"3 curves, 640x384 pixels, median of {rounds} rounds")
    for ext in times:
        m = statistics.median(times[ext])
        print(f"--output .{ext}: {m * 1e3:7.2f} ms, {(m - svg) * 1e3:+6.2f} ms beside SVG")
PY
