#!/usr/bin/env python3
"""Compares two sets of runs of funcion_bench, A and B, made alternately:

    for r in 1 2 3 4 5 6; do
        taskset -c 5 build/a/bench/funcion_bench --benchmark_filter='^(eval|compile|check)/funcion/' \\
            --benchmark_repetitions=3 --benchmark_out=a-$r.json --benchmark_out_format=json
        taskset -c 5 build/b/bench/funcion_bench ... --benchmark_out=b-$r.json ...
    done
    python3 bench/compare.py a b

For each benchmark the median over all repetitions of all runs of a set,
then B's time ÷ A's, and the geometric mean of those ratios for each kind
(eval, compile, check, ...): above 1, B is slower."""

import glob
import json
import math
import statistics
import sys


def medians(prefix):
    times = {}
    for path in glob.glob(prefix + "-*.json"):
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") != "aggregate" and not b.get("error_occurred"):
                    times.setdefault(b["run_name"], []).append(b["real_time"])
    return {name: statistics.median(t) for name, t in times.items()}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    a, b = medians(sys.argv[1]), medians(sys.argv[2])
    kinds = {}
    print(f"| benchmark | {sys.argv[1]} | {sys.argv[2]} | ratio |\n|---|---:|---:|---:|")
    for name in sorted(set(a) & set(b)):
        r = b[name] / a[name]
        kinds.setdefault(name.split("/")[0], []).append(r)
        print(f"| {name} | {a[name]:.1f} | {b[name]:.1f} | {r:.3f} |")
    for kind, ratios in kinds.items():
        mean = math.exp(sum(map(math.log, ratios)) / len(ratios))
        print(f"\n{kind}: geometric mean {sys.argv[2]}/{sys.argv[1]} = {mean:.3f} "
              f"over {len(ratios)} formulas")


if __name__ == "__main__":
    main()
