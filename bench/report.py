#!/usr/bin/env python3
"""Turns the JSON output of funcion_bench into Markdown tables of times and of
ratios, with their geometric means.

    taskset -c 5 build/gcc/bench/funcion_bench --benchmark_filter=-threads \\
        --benchmark_repetitions=5 --benchmark_out=bench.json --benchmark_out_format=json
    build/gcc/bench/funcion_bench --benchmark_filter=threads \\
        --benchmark_repetitions=5 --benchmark_out=threads.json --benchmark_out_format=json
    python3 bench/report.py bench.json [threads.json ...]

The formulas in several variables and constants (benchmarks named vars_*)
get tables of their own, and the targets of function_create_names are
computed: with x its only variable against function_create, and the peers'
ratios on the formulas with names against those on the formulas in x.
Those compare rows that a plain run times minutes apart, so on a shared
machine add --benchmark_enable_random_interleaving=true (the formulas then
come in the order of the run).

With repetitions the medians are used. A benchmark found in several files is
taken from the last one. Ratios are taken within one run; a peer that was not
built shows as "-"."""

import json
import math
import sys


SHAPES = {
    "chain": "x+x+...+x",
    "nested": "((...(x)...))",
    "edge": "1-(1-(...(1-x)...))",
}
PEERS = ["muparser", "exprtk", "tinyexpr"]
UNITS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def runs(path):
    """{run name: record} from one benchmark run, medians where repeated."""
    with open(path) as f:
        data = json.load(f)
    raw, medians = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
        else:
            raw.setdefault(name, b)
    raw.update(medians)
    return data.get("context", {}), raw


def ns(record):
    """Wall-clock ns per iteration."""
    return None if record is None else record["real_time"] * UNITS[record["time_unit"]]


def ns_per_item(record):
    """ns per value of a bulk benchmark, which counts values as items."""
    if record is None or not record.get("items_per_second"):
        return None
    return 1e9 / record["items_per_second"]


def geomean(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def fmt(v, digits=1):
    return "-" if v is None else f"{v:.{digits}f}"


def ratio(a, b):
    return None if a is None or b is None else a / b


def row(cells):
    print("| " + " | ".join(cells) + " |")


def header(cells, text_columns=1):
    row(cells)
    row(["---"] * text_columns + ["---:"] * (len(cells) - text_columns))


def ratio_table(title, formulas, columns, ratios, digits):
    """A table of ns per formula and column, then ratios (name, numerator
    column, denominator column), with a row of geometric means, which it
    returns by ratio name."""
    print(f"\n{title}\n")
    header(["formula"] + [c for c, _ in columns] + [r for r, _, _ in ratios])
    values = {r: [] for r, _, _ in ratios}
    for f in formulas:
        times = {c: get(f) for c, get in columns}
        cells = [f] + [fmt(times[c]) for c, _ in columns]
        for r, a, b in ratios:
            values[r].append(ratio(times[a], times[b]))
            cells.append(fmt(values[r][-1], digits))
        row(cells)
    means = {r: geomean(values[r]) for r, _, _ in ratios}
    row(["geometric mean"] + [""] * len(columns) + [fmt(means[r], digits) for r, _, _ in ratios])
    return means


def evaluation(t, formulas):
    columns = [(lib, lambda f, lib=lib: ns(t.get(f"eval/{lib}/{f}")))
               for lib in ["funcion", "native"] + PEERS]
    ratios = [("funcion/native", "funcion", "native")]
    ratios += [(f"{p}/funcion", p, "funcion") for p in PEERS]
    ratio_table("Evaluation, ns per call of f(x) (peer/funcion above 1: funcion faster):",
                formulas, columns, ratios, 2)


def compilation(t, formulas):
    names = {"funcion": "funcion create+destroy", "muparser": "muparser SetExpr+Eval",
             "exprtk": "exprtk compile", "tinyexpr": "tinyexpr te_compile+te_free"}
    columns = [(names[lib], lambda f, lib=lib: ns(t.get(f"compile/{lib}/{f}")))
               for lib in ["funcion"] + PEERS]
    columns.insert(1, ("funcion check", lambda f: ns(t.get(f"check/funcion/{f}"))))
    ratios = [(f"{p}/funcion", names[p], names["funcion"]) for p in PEERS]
    ratio_table("Compile and check, ns per call (peer/funcion above 1: funcion faster):",
                formulas, columns, ratios, 1)


def shapes(t):
    found = {}
    for name, record in t.items():
        parts = name.split("/")
        if len(parts) == 3 and parts[0] == "compile" and parts[1] in SHAPES:
            found[(parts[1], int(parts[2]))] = ns(record)
    if not found:
        return
    print("\nCompile time (create+destroy) by the shape and length of the formula:\n")
    header(["shape", "characters", "ns", "ns per character", "÷ flat chain of that length"])
    order = list(SHAPES)
    for (shape, chars), v in sorted(found.items(), key=lambda e: (order.index(e[0][0]), e[0][1])):
        flat = found.get(("chain", chars))
        print(f"| {SHAPES[shape]} | {chars} | {fmt(v)} | {fmt(v / chars, 1)} | "
              f"{fmt(ratio(v, flat), 2)} |")


def bulk(t, formulas):
    names = {"many": "function_calculate_many", "loop": "function_calculate loop",
             "native": "native loop", "muparser": "muparser bulk", "exprtk": "exprtk loop"}
    columns = [(names[m], lambda f, m=m: ns_per_item(t.get(f"bulk/{m}/{f}"))) for m in names]
    ratios = [("many/native", names["many"], names["native"]),
              ("exprtk loop/many", names["exprtk"], names["many"]),
              ("loop/many", names["loop"], names["many"]),
              ("muparser bulk/many", names["muparser"], names["many"])]
    ratio_table("Evaluation over a block of 4096 x values, ns per value:",
                formulas, columns, ratios, 2)
    small = [("function_calculate_many", lambda f: ns_per_item(t.get(f"bulk16/many/{f}"))),
             ("function_calculate loop", lambda f: ns_per_item(t.get(f"bulk16/loop/{f}")))]
    ratio_table("The same over the first 16 values, ns per value:", formulas, small,
                [("loop/many", "function_calculate loop", "function_calculate_many")], 2)
    cpus = max((t[n].get("cpus", 0) for n in t if n.startswith("bulk/muparser/")), default=0)
    if cpus > 1:
        print(f"\nmuparser's bulk mode ran on up to {cpus:.0f} CPUs (OpenMP): "
              "pin the run to one core to compare per core.")


def squares(t, formulas):
    with_power = [f for f in formulas if f"eval53/funcion/{f}" in t]
    if not with_power:
        return
    columns = [("funcion", lambda f: ns(t.get(f"eval53/funcion/{f}"))),
               ("native", lambda f: ns(t.get(f"eval53/native/{f}"))),
               ("many", lambda f: ns_per_item(t.get(f"bulk53/many/{f}"))),
               ("native loop", lambda f: ns_per_item(t.get(f"bulk53/native/{f}")))]
    ratio_table("The formulas with \"^\" at x of 53 significant bits, whose squares are "
                "not exact, ns per value:", with_power, columns,
                [("funcion/native", "funcion", "native"), ("many/native loop", "many",
                                                            "native loop")], 2)


def threads(t, formulas):
    found = {}
    for name, record in t.items():
        parts = name.split("/")
        if parts[0] == "threads" and len(parts) == 5 and parts[4].startswith("threads:"):
            found[(parts[2], int(parts[4].split(":")[1]))] = record.get("items_per_second")
    if not found:
        return
    counts = sorted({n for _, n in found if n > 1})
    print("\nOne handle evaluated from T threads at once: throughput at T threads "
          "÷ (T × throughput of one thread); 1 is perfect scaling:\n")
    header(["formula", "1 thread, M values/s"] + [f"T={n}" for n in counts])
    for f in formulas:
        one = found.get((f, 1))
        cells = [f, fmt(None if one is None else one / 1e6, 1)]
        cells += [fmt(ratio(found.get((f, n)), None if one is None else n * one), 2)
                  for n in counts]
        row(cells)


def names_x_only(t, formulas):
    """function_create_names with x its only variable against function_create,
    on the formulas in x, and the target of 5 % on their geometric means."""
    columns = [("create+destroy", lambda f: ns(t.get(f"compile/funcion/{f}"))),
               ("create_names+destroy", lambda f: ns(t.get(f"compile/names/{f}"))),
               ("calculate", lambda f: ns(t.get(f"eval/funcion/{f}"))),
               ("calculate_values", lambda f: ns(t.get(f"eval/names/{f}")))]
    ratios = [("compile names/classic", "create_names+destroy", "create+destroy"),
              ("eval names/classic", "calculate_values", "calculate")]
    means = ratio_table("Formulas in x through function_create_names with x its only variable "
                        "and function_calculate_values, against function_create and "
                        "function_calculate, ns per call (above 1: names slower):",
                        formulas, columns, ratios, 3)
    print("\nTarget, within 5 % (geometric mean of names/classic at most 1.05):")
    for r in ("compile names/classic", "eval names/classic"):
        print(f"- {r}: {fmt(means[r], 3)}, {verdict(means[r], 1.05, above=False)}")


def verdict(value, bound, above):
    """Whether a ratio meets a target: at least bound if above, else at most."""
    if value is None:
        return "not measured"
    return "met" if (value >= bound if above else value <= bound) else "NOT met"


def names_tables(t, formulas):
    """The formulas in several variables and constants, by every library."""
    libs = ["funcion", "native"] + PEERS
    columns = [(lib, lambda f, lib=lib: ns(t.get(f"vars_eval/{lib}/{f}"))) for lib in libs]
    ratios = [("funcion/native", "funcion", "native")]
    ratios += [(f"{p}/funcion", p, "funcion") for p in PEERS]
    ratio_table("Formulas in several variables and constants: evaluation, ns per call of "
                "function_calculate_values and of each peer with its variables set "
                "(peer/funcion above 1: funcion faster):", formulas, columns, ratios, 2)
    names = {"funcion": "funcion create_names+destroy", "muparser": "muparser SetExpr+Eval",
             "exprtk": "exprtk compile", "tinyexpr": "tinyexpr te_compile+te_free"}
    columns = [(names[lib], lambda f, lib=lib: ns(t.get(f"vars_compile/{lib}/{f}")))
               for lib in ["funcion"] + PEERS]
    ratios = [(f"{p}/funcion", names[p], names["funcion"]) for p in PEERS]
    ratio_table("The same, compile, ns per call (peer/funcion above 1: funcion faster):",
                formulas, columns, ratios, 1)


def peer_ratio(t, kind, peer, funcion, formulas):
    """Geometric mean over formulas of peer's time ÷ funcion's, for
    benchmarks named kind/peer/formula and kind/funcion/formula."""
    return geomean([ratio(ns(t.get(f"{kind}/{peer}/{f}")), ns(t.get(f"{kind}/{funcion}/{f}")))
                    for f in formulas])


def names_targets(t, x_formulas, names_formulas):
    """The peers' ratios on the formulas with names against those on the
    formulas in x: more variables must cost funcion nothing the peers do not
    pay too."""
    print("\nTarget, more variables cost nothing extra: the geometric mean of peer/funcion on the "
          "formulas with names ÷ the same on the formulas in x, at least 0.90 (within 10 %; "
          "above 1, funcion gains on the formulas with names):\n")
    header(["ratio", "formulas with names", "formulas in x (names, x only)",
            "quotient", "formulas in x (function_create)", "quotient"])
    for kind, peer in (("eval", "exprtk"), ("compile", "tinyexpr")):
        with_names = peer_ratio(t, f"vars_{kind}", peer, "funcion", names_formulas)
        x_names = peer_ratio(t, kind, peer, "names", x_formulas)
        x_classic = peer_ratio(t, kind, peer, "funcion", x_formulas)
        q_names, q_classic = ratio(with_names, x_names), ratio(with_names, x_classic)
        print(f"| {kind} {peer}/funcion | {fmt(with_names, 3)} | {fmt(x_names, 3)} | "
              f"{fmt(q_names, 3)}: {verdict(q_names, 0.90, above=True)} | {fmt(x_classic, 3)} | "
              f"{fmt(q_classic, 3)}: {verdict(q_classic, 0.90, above=True)} |")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    context, t = {}, {}
    for path in sys.argv[1:]:
        c, r = runs(path)
        context = context or c
        t.update(r)
    formulas, names_formulas = [], []
    for name in t:
        parts = name.split("/")
        if len(parts) != 3 or parts[1] in SHAPES:
            continue
        found = names_formulas if parts[0].startswith("vars_") else formulas
        if parts[2] not in found:
            found.append(parts[2])

    print(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} "
          f"MHz, {context.get('date', '')}")
    evaluation(t, formulas)
    compilation(t, formulas)
    shapes(t)
    bulk(t, formulas)
    squares(t, formulas)
    threads(t, formulas)
    if any(n.startswith(("eval/names/", "compile/names/")) for n in t):
        names_x_only(t, formulas)
    if names_formulas:
        names_tables(t, names_formulas)
        names_targets(t, formulas, names_formulas)


if __name__ == "__main__":
    main()
