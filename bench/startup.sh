#!/usr/bin/env bash
# Times whole runs of fxcalc on 'x^2+1' against the floor, a minimal C program
# with the same dialogue (bench/startup_floor.c), with hyperfine. The machine
# is shared and drifts, so the two alternate in several rounds and the
# median of the per-round ratios is reported.
#   bench/startup.sh [rounds, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
rondas=${1:-7}

cmake --workflow --preset release >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 bench/startup_floor.c -lm -o "$tmp/floor"
printf 'x^2+1\n' >"$tmp/entrada"
cmp <("$tmp/floor" <"$tmp/entrada") <(build/release/app/fxcalc <"$tmp/entrada")

for r in $(seq "$rondas"); do
    hyperfine --warmup 30 --runs 300 --export-json "$tmp/r$r.json" \
        "$tmp/floor < $tmp/entrada" "build/release/app/fxcalc < $tmp/entrada" >/dev/null 2>&1
done
python3 - "$tmp" "$rondas" <<'PY'
import json, statistics, sys
tmp, rounds = sys.argv[1], int(sys.argv[2])
ratios, floor, ours = [], [], []
for r in range(1, rounds + 1):
    a, b = json.load(open(f"{tmp}/r{r}.json"))["results"]
    floor.append(a["median"] * 1e3)
    ours.append(b["median"] * 1e3)
    ratios.append(b["median"] / a["median"])
print(f"floor:  median run {statistics.median(floor):.3f} ms")
print(f"fxcalc: median run {statistics.median(ours):.3f} ms")
print(f"fxcalc/floor: {statistics.median(ratios):.3f} "
      f"(rounds: {' '.join(f'{v:.2f}' for v in ratios)})")
PY
