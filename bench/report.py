#!/usr/bin/env python3
"""Turns the JSON output of funcion_bench into Markdown tables of times per
call and of ratios, with their geometric means.

    build/gcc/bench/funcion_bench --benchmark_repetitions=5 \
        --benchmark_out=bench.json --benchmark_out_format=json
    python3 bench/report.py bench.json

With repetitions the medians are used. Ratios are taken within one run."""

import json
import math
import sys


SHAPES = {
    "chain": "x+x+...+x",
    "nested": "((...(x)...))",
    "edge": "1-(1-(...(1-x)...))",
}


def times(path):
    """{(kind, library, formula): ns per call} from one benchmark run."""
    with open(path) as f:
        data = json.load(f)
    raw, medians = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        parts = name.split("/")
        if len(parts) != 3:
            continue
        key = tuple(parts)
        ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[key] = ns
        else:
            raw.setdefault(key, ns)
    raw.update(medians)
    return data.get("context", {}), raw


def geomean(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def fmt(v, digits=1):
    return "-" if v is None else f"{v:.{digits}f}"


def ratio(a, b):
    return None if a is None or b is None else a / b


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    context, t = times(sys.argv[1])
    formulas = []
    for _, library, formula in t:
        if library not in SHAPES and formula not in formulas:
            formulas.append(formula)

    print(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
          f"{context.get('date', '')}\n")
    print("Evaluation, ns per call of f(x):\n")
    print("| formula | funcion | native | muparser | funcion/native | funcion/muparser |")
    print("|---|---:|---:|---:|---:|---:|")
    vs_native, vs_mu = [], []
    for f in formulas:
        ours = t.get(("eval", "funcion", f))
        native = t.get(("eval", "native", f))
        mu = t.get(("eval", "muparser", f))
        vs_native.append(ratio(ours, native))
        vs_mu.append(ratio(ours, mu))
        print(f"| {f} | {fmt(ours)} | {fmt(native)} | {fmt(mu)} | "
              f"{fmt(vs_native[-1], 2)} | {fmt(vs_mu[-1], 2)} |")
    print(f"| geometric mean | | | | {fmt(geomean(vs_native), 2)} | {fmt(geomean(vs_mu), 2)} |")

    print("\nCompile and check, ns per call:\n")
    print("| formula | create+destroy | check | muparser SetExpr+Eval | muparser/funcion |")
    print("|---|---:|---:|---:|---:|")
    speedups = []
    for f in formulas:
        ours = t.get(("compile", "funcion", f))
        check = t.get(("check", "funcion", f))
        mu = t.get(("compile", "muparser", f))
        speedups.append(ratio(mu, ours))
        print(f"| {f} | {fmt(ours)} | {fmt(check)} | {fmt(mu)} | {fmt(speedups[-1], 1)} |")
    print(f"| geometric mean | | | | {fmt(geomean(speedups), 1)} |")

    shapes = sorted(((lib, int(f), v) for (k, lib, f), v in t.items() if lib in SHAPES),
                    key=lambda e: (e[0], e[1]))
    if shapes:
        print("\nCompile time (create+destroy) by the shape and length of the formula:\n")
        print("| shape | characters | ns | ns per character |")
        print("|---|---:|---:|---:|")
        for shape, chars, ns in shapes:
            print(f"| {SHAPES[shape]} | {chars} | {fmt(ns)} | {fmt(ns / chars, 1)} |")


if __name__ == "__main__":
    main()
