// Whether the square's exactness test (lib/cuadrado.h) would pay for x^3 and
// x^4, which the library leaves to pow: a measurement, not used by the
// library. The power is computed as a double-double, rounded, and kept where
// its error e passes the same test, q + 1.041 e == q, or else taken from pow.
// The proof in cuadrado.h carries over (pow's exponent y log x is |ln q| up to
// rounding, and the double-double's own error is below 2^-100 relative), but
// it is not written out for these: only timed, with the share of values left
// to pow and a count of those that differ from pow (which must be 0).
//
// Rows, ns per value over 4096 full-precision x = 0.5 + i/1000:
// one/pow/n and one/test/n one value at a time (Dekker's products, as the
// interpreter's square); bulk/pow/n and bulk/test/n over the block (fused
// multiply-adds where the processor has them, as the library's block loop).
#include "ejecuta/cuadrados.h"
#include "forma/cuadrado.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace funcion_interno;

volatile double exponentes_volatiles[5] = {0, 1, 2, 3, 4}; // pow stays pow

constexpr int tam = 4096;

const std::vector<double> &equis()
{
    static const std::vector<double> xs = [] {
        std::vector<double> v(tam);
        for (int i = 0; i < tam; i++)
            v[i] = 0.5 + i / 1000.0;
        return v;
    }();
    return xs;
}

// a*b as p + e exactly, by Dekker's split (no fused multiply-add).
struct s_doble {
    double p, e;
};

inline s_doble producto(double a, double b)
{
    const double p = a * b;
    const double ca = 0x1.0000002p27 * a, cb = 0x1.0000002p27 * b;
    const double ah = ca - (ca - a), al = a - ah, bh = cb - (cb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// The rounded power and its error, from b^n = p + t with |t| below an ulp
// of p.
inline s_doble redondea(double p, double t)
{
    const double q = p + t;
    return {q, (p - q) + t};
}

inline s_doble cubo(double b)
{
    const s_doble c = producto(b, b), k = producto(c.p, b);
    return redondea(k.p, k.e + c.e * b);
}

inline s_doble cuarta(double b)
{
    const s_doble c = producto(b, b), k = producto(c.p, c.p);
    return redondea(k.p, k.e + 2 * c.p * c.e);
}

template <int n> inline s_doble potencia(double b)
{
    if constexpr (n == 2)
        return {b * b, error_de_cuadrado(b, b * b)};
    else if constexpr (n == 3)
        return cubo(b);
    else
        return cuarta(b);
}

// Of |b|, which the range check needs; glibc's pow(-b, 3) is -pow(b, 3).
template <int n> inline double con_prueba(double b, double y)
{
    const s_doble r = potencia<n>(std::fabs(b));
    if (!cuadrado_seguro(r.p, r.e))
        return std::pow(b, y);
    return n == 3 ? std::copysign(r.p, b) : r.p;
}

// The same with fused multiply-adds, over a block: where the test fails it
// leaves NaN and a second loop calls pow there.
template <int n> [[gnu::target("avx2,fma")]] void bloque_fma(const double *b, double *d, double y)
{
    bool falta = false;
    for (int i = 0; i < tam; i++) {
        const double v = std::fabs(b[i]), c = v * v, ec = std::fma(v, v, -c);
        double p = c, e = ec;
        if constexpr (n == 3) {
            const double k = c * v, t = std::fma(c, v, -k) + ec * v, q = k + t;
            p = q;
            e = (k - q) + t;
        } else if constexpr (n == 4) {
            const double k = c * c, t = std::fma(c, c, -k) + 2 * c * ec, q = k + t;
            p = q;
            e = (k - q) + t;
        }
        const bool bien = cuadrado_seguro(p, e);
        d[i] = bien ? (n == 3 ? std::copysign(p, b[i]) : p) : NAN;
        falta |= !bien;
    }
    if (falta)
        for (int i = 0; i < tam; i++)
            if (std::isnan(d[i]))
                d[i] = std::pow(b[i], y);
}

template <int n> void uno_pow(benchmark::State &st)
{
    const std::vector<double> &xs = equis();
    const double y = exponentes_volatiles[n];
    int i = 0;
    for (auto _ : st) {
        double r = std::pow(xs[i++ & (tam - 1)], y);
        benchmark::DoNotOptimize(r);
    }
}

// Also counts the values left to pow and those that differ from it.
template <int n> void uno_prueba(benchmark::State &st)
{
    const std::vector<double> &xs = equis();
    const double y = exponentes_volatiles[n];
    int i = 0;
    for (auto _ : st) {
        double r = con_prueba<n>(xs[i++ & (tam - 1)], y);
        benchmark::DoNotOptimize(r);
    }
    int a_pow = 0, distintos = 0;
    for (double x : xs) {
        const s_doble r = potencia<n>(std::fabs(x));
        a_pow += !cuadrado_seguro(r.p, r.e);
        distintos += std::bit_cast<std::uint64_t>(con_prueba<n>(x, y)) !=
                     std::bit_cast<std::uint64_t>(std::pow(x, y));
    }
    st.counters["to_pow_%"] = 100.0 * a_pow / tam;
    st.counters["different"] = distintos;
}

template <int n> void muchos_pow(benchmark::State &st)
{
    const std::vector<double> &xs = equis();
    std::vector<double> d(tam);
    const double y = exponentes_volatiles[n];
    for (auto _ : st) {
        for (int i = 0; i < tam; i++)
            d[i] = std::pow(xs[i], y);
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * tam);
}

template <int n> void muchos_prueba(benchmark::State &st)
{
    if (!con_avx2()) {
        st.SkipWithError("no AVX2 and FMA");
        return;
    }
    const std::vector<double> &xs = equis();
    std::vector<double> d(tam);
    const double y = exponentes_volatiles[n];
    for (auto _ : st) {
        bloque_fma<n>(xs.data(), d.data(), y);
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * tam);
    int distintos = 0;
    for (int i = 0; i < tam; i++)
        distintos +=
            std::bit_cast<std::uint64_t>(d[i]) != std::bit_cast<std::uint64_t>(std::pow(xs[i], y));
    st.counters["different"] = distintos;
}

BENCHMARK(uno_pow<2>)->Name("one/pow/2");
BENCHMARK(uno_prueba<2>)->Name("one/test/2");
BENCHMARK(uno_pow<3>)->Name("one/pow/3");
BENCHMARK(uno_prueba<3>)->Name("one/test/3");
BENCHMARK(uno_pow<4>)->Name("one/pow/4");
BENCHMARK(uno_prueba<4>)->Name("one/test/4");
BENCHMARK(muchos_pow<2>)->Name("bulk/pow/2");
BENCHMARK(muchos_prueba<2>)->Name("bulk/test/2");
BENCHMARK(muchos_pow<3>)->Name("bulk/pow/3");
BENCHMARK(muchos_prueba<3>)->Name("bulk/test/3");
BENCHMARK(muchos_pow<4>)->Name("bulk/pow/4");
BENCHMARK(muchos_prueba<4>)->Name("bulk/test/4");

} // namespace

BENCHMARK_MAIN();
