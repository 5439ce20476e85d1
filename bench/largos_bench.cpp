// Compiling texts of any length with function_create_names: 1 KB, 10 KB,
// 100 KB and 1 MB of the benchmark's long formula's terms, summed, and of
// nested calls, with x the one variable. The time per character should
// stay flat as the text grows: bench/report.py --largos prints the ratios.
#include "funcion.h"
#include "larga.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const function_name solo_x[] = {{"x", FUNCTION_VARIABLE, 0.0, 0, nullptr, nullptr}};

// The long formula's terms, summed until the text has largo characters.
std::string terminos(size_t largo)
{
    std::string s = termino_largo(1);
    for (int k = 2; s.size() < largo; k = k % terminos_largos + 1)
        s.append(k % 2 ? "+" : "-").append(termino_largo(k));
    return s;
}

// sin(cos(sin(...x...))) of largo characters or a few more.
std::string anidada(size_t largo)
{
    std::string s = "x";
    for (int k = 0; s.size() < largo; k++)
        s = (k % 2 ? "sin(" : "cos(") + s + ")";
    return s;
}

void compila(benchmark::State &st, std::string (*forma)(size_t))
{
    const std::string texto = forma(static_cast<size_t>(st.range(0)));
    for (auto _ : st) {
        function_handle h = function_create_names(texto.c_str(), solo_x, 1);
        benchmark::DoNotOptimize(h);
        function_destroy(h);
    }
    st.counters["chars"] = static_cast<double>(texto.size());
    st.counters["ns_per_char"] =
        benchmark::Counter(static_cast<double>(texto.size()) * static_cast<double>(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(compila, terms, terminos)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compila, nested, anidada)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
