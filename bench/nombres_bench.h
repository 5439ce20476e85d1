// The benchmark's formulas in several variables and constants, compiled by
// function_create_names (nombres_bench.cpp).
#ifndef NOMBRES_BENCH_H
#define NOMBRES_BENCH_H

// Whether every library gives every formula's values, as concuerdan() in
// funcion_bench.cpp asks of the formulas in x; reports each disagreement.
bool concuerdan_nombres();

// Registers the compile and evaluation benchmarks of these formulas.
void registra_nombres();

#endif
