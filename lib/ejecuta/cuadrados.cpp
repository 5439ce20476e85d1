// Squares of a block of values, bit for bit pow's. The loop that tells a
// safe b*b vectorizes; where b*b is not safe it leaves b as it is and marks
// the value, and a second loop calls pow for the values marked. b itself,
// not -b: pow(-b, 2) is pow(b, 2) for every number, but not for a NaN,
// whose sign pow keeps.
#include "ejecuta/cuadrados.h"

#include "forma/cuadrado.h"

#include <algorithm>
#include <cmath>

namespace funcion_interno {

namespace {

// Values per pass: the marks of one pass stay on the stack.
constexpr int por_pasada = 256;

void cuadrados_por_pow(double *d, const unsigned char *malos, int n, double dos)
{
    for (int i = 0; i < n; i++)
        if (malos[i])
            d[i] = std::pow(d[i], dos);
}

// Read while the program starts, when the processor's features may not be
// known yet.
const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}();

} // namespace

// One pass of at most por_pasada values: the error b*b - p exactly, by a
// fused multiply-add or by Dekker's product. Inlined into each routine
// below, so that its loop is compiled for that routine's processor.
template <bool con_fma>
[[gnu::always_inline]] inline void pasada(const double *b, double *d, int n, double dos)
{
    unsigned char malos[por_pasada];
    unsigned hay = 0;
    for (int i = 0; i < n; i++) {
        const double v = b[i], p = v * v;
        const double e = con_fma ? std::fma(v, v, -p) : error_de_cuadrado(v, p);
        const bool seguro = cuadrado_seguro(p, e);
        d[i] = seguro ? p : v;
        malos[i] = !seguro;
        hay |= !seguro;
    }
    if (hay)
        cuadrados_por_pow(d, malos, n, dos);
}

void cuadrados_sse2(const double *b, double *d, int n, double dos)
{
    for (int i = 0; i < n; i += por_pasada)
        pasada<false>(b + i, d + i, std::min(por_pasada, n - i), dos);
}

// Four values at a time, with the exact error from a fused multiply-add:
// measured about three times as fast as Dekker's product on two.
[[gnu::target("avx2,fma")]] void cuadrados_avx2(const double *b, double *d, int n, double dos)
{
    for (int i = 0; i < n; i += por_pasada)
        pasada<true>(b + i, d + i, std::min(por_pasada, n - i), dos);
}

bool con_avx2() { return avx2; }

void cuadrados(const double *b, double *d, int n, double dos)
{
    if (avx2)
        cuadrados_avx2(b, d, n, dos);
    else
        cuadrados_sse2(b, d, n, dos);
}

} // namespace funcion_interno
