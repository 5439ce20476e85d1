#!/usr/bin/env bash
# The cost of drawing beside evaluating: whole runs of fxplot drawing the
# benchmark's long formula (996 characters) on 200x50 cells, 64 samples per
# dot column, against function_calculate_many over the same x values in one
# process (plot/coste.cpp). Built as the release build is, fxplot linked
# statically, in a build directory of its own.
#   plot/cost.sh [rounds, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/plot-cost
cmake --preset release -B "$dir" >/dev/null
cmake --build "$dir" --target fxplot fxplot_coste >/dev/null
"$dir/plot/fxplot_coste" "$dir/plot/fxplot" "${1:-21}"
