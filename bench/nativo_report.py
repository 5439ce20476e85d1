#!/usr/bin/env python3
"""Turns the JSON output of nativo_bench into Markdown tables: evaluation one
call at a time (x of 53 and of 24 bits), bulk, compile, the cost of
generating, and the curve of a fresh handle evaluated N times.

    taskset -c 7 build/gcc/bench/nativo_bench --benchmark_repetitions=5 \\
        --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true \\
        --benchmark_out=nativo.json --benchmark_out_format=json
    python3 bench/nativo_report.py nativo.json

Medians of the repetitions; ratios within the one run."""

import json
import math
import sys

FORMULAS = ["square", "poly", "trig", "rational", "roots", "gauss", "mixed80", "long1000"]
UNITS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    """{name: ns per iteration (CPU time)}, medians where repeated."""
    with open(path) as f:
        data = json.load(f)
    raw, medians = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        ns = b["cpu_time"] * UNITS[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = ns
        else:
            raw.setdefault(name, ns)
    raw.update(medians)
    return raw


def gmean(xs):
    xs = [x for x in xs if x is not None]
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else None


def cell(v, digits=1):
    return "-" if v is None else f"{v:.{digits}f}"


def ratio(a, b):
    return None if a is None or b is None else a / b


def table(header, rows, ratio_cols, digits=1):
    """rows: [(label, [values...], [ratios...])]; adds a geometric mean row."""
    out = ["| " + " | ".join(header) + " |", "|---" + "|---:" * (len(header) - 1) + "|"]
    for label, values, ratios in rows:
        out.append("| " + " | ".join([label] + [cell(v, digits) for v in values] +
                                     [cell(r, 2) for r in ratios]) + " |")
    means = [gmean([r[2][i] for r in rows]) for i in range(ratio_cols)]
    out.append("| geometric mean | " + " | ".join([""] * len(rows[0][1]) +
                                               [cell(m, 2) for m in means]) + " |")
    return "\n".join(out)


def evaluation(t, bits):
    rows = []
    for f in FORMULAS:
        g = lambda who: t.get(f"eval{bits}/{who}/{f}")
        code, interp, cxx, ex, te = g("code"), g("interpreter"), g("cxx"), g("exprtk"), g("tinyexpr")
        rows.append((f, [code, interp, cxx, ex, te],
                     [ratio(ex, code), ratio(code, cxx), ratio(interp, code), ratio(te, code)]))
    return table(["formula", "code", "interpreter", "C++ -O2", "exprtk", "tinyexpr",
                  "exprtk/code", "code/C++", "interpreter/code", "tinyexpr/code"], rows, 4)


def bulk(t):
    """function_calculate_many past the switch, in code for blocks of the
    processor's best kind ("best": AVX2 where it has AVX2 and FMA, else SSE2)
    and of SSE2, beside the interpreter of blocks, the C++ loop and exprtk's;
    ratios as slower ÷ ours."""
    rows = []
    for f in FORMULAS:
        g = lambda who: t.get(f"bulk53/{who}/{f}")
        per = lambda v: None if v is None else v / 4096
        best, sse2, interp = per(g("code")), per(g("sse2")), per(g("interpreter"))
        cxx, ex = per(g("cxx")), per(g("exprtk"))
        rows.append((f, [best, sse2, interp, cxx, ex],
                     [ratio(ex, best), ratio(ex, sse2), ratio(cxx, best), ratio(cxx, sse2),
                      ratio(interp, best), ratio(interp, sse2)]))
    return table(["formula", "best", "SSE2", "interpreter", "C++ loop", "exprtk loop",
                  "exprtk/best", "exprtk/SSE2", "C++/best", "C++/SSE2", "interpreter/best",
                  "interpreter/SSE2"], rows, 6, 2)


def compile_(t):
    rows = []
    for f in FORMULAS:
        fun, te, gen = t.get(f"compile/funcion/{f}"), t.get(f"compile/tinyexpr/{f}"), t.get(
            f"generate/funcion/{f}")
        vec = t.get(f"generate/vector/{f}")
        interp, code = t.get(f"eval53/interpreter/{f}"), t.get(f"eval53/code/{f}")
        saving = None if interp is None or code is None or interp <= code else interp - code
        blocks, avx2 = t.get(f"bulk53/interpreter/{f}"), t.get(f"bulk53/code/{f}")
        saving_bulk = None if blocks is None or avx2 is None or blocks <= avx2 else (
            blocks - avx2) / 4096
        rows.append((f, [fun, te, gen, ratio(gen, saving), vec, ratio(vec, saving_bulk)],
                     [ratio(te, fun), ratio(gen, fun)]))
    return table(["formula", "create+destroy", "tinyexpr", "generate code",
                  "break-even (values)", "generate code for blocks", "its break-even (values)",
                  "tinyexpr/funcion", "generate/create"], rows, 2)


def curve(t):
    ns = [100, 1000, 10000, 100000, 1000000]
    header = ["formula"] + [f"N={n:.0e}".replace("+0", "") for n in ns]
    out = ["| " + " | ".join(header) + " |", "|---" + "|---:" * len(ns) + "|"]
    worst = [None] * len(ns)
    for f in FORMULAS:
        cells = []
        for i, n in enumerate(ns):
            r = ratio(t.get(f"fresh/switch/{f}/{n}"), t.get(f"fresh/interpreter/{f}/{n}"))
            cells.append(cell(r, 2))
            if r is not None and (worst[i] is None or r > worst[i]):
                worst[i] = r
        out.append("| " + " | ".join([f] + cells) + " |")
    out.append("| worst | " + " | ".join(cell(w, 2) for w in worst) + " |")
    return "\n".join(out)


def main():
    t = {}
    for path in sys.argv[1:]:
        t.update(load(path))
    print("Evaluation, x = 0.5 + i/1000 (53 bits), ns per call:\n")
    print(evaluation(t, 53))
    print("\nEvaluation, x of 24 bits, ns per call:\n")
    print(evaluation(t, 24))
    print("\nBulk, 4096 values of 53 bits past the switch, ns per value:\n")
    print(bulk(t))
    print("\nCompile and generate, ns:\n")
    print(compile_(t))
    print("\nA fresh handle evaluated N times, switch included, ÷ the interpreter alone:\n")
    print(curve(t))


if __name__ == "__main__":
    main()
