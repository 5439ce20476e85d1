// Squares of a block of values, bit for bit pow's. The loop that tells a
// safe b*b vectorizes; where b*b is not safe it leaves -|b|, which no safe
// square is, and marks the block for a second loop that calls pow there.
// pow(-b, 2) and pow(b, 2) are the same.
#include "ejecuta/cuadrados.h"

#include "forma/cuadrado.h"

#include <bit>
#include <cstdint>

namespace funcion_interno {

namespace {

void cuadrados_por_pow(double *d, int n, double dos)
{
    for (int i = 0; i < n; i++)
        if (std::signbit(d[i]))
            d[i] = std::pow(-d[i], dos);
}

// Read while the program starts, when the processor's features may not be
// known yet.
const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}();

} // namespace

void cuadrados_sse2(const double *b, double *d, int n, double dos)
{
    std::uint64_t signos = 0;
    for (int i = 0; i < n; i++) {
        const double v = b[i], p = v * v;
        d[i] = cuadrado_seguro(p, error_de_cuadrado(v, p)) ? p : -std::fabs(v);
        signos |= std::bit_cast<std::uint64_t>(d[i]);
    }
    if (std::signbit(std::bit_cast<double>(signos)))
        cuadrados_por_pow(d, n, dos);
}

// Four values at a time, with the exact error from a fused multiply-add:
// measured about three times as fast as Dekker's product on two.
[[gnu::target("avx2,fma")]] void cuadrados_avx2(const double *b, double *d, int n, double dos)
{
    std::uint64_t signos = 0;
    for (int i = 0; i < n; i++) {
        const double v = b[i], p = v * v;
        d[i] = cuadrado_seguro(p, std::fma(v, v, -p)) ? p : -std::fabs(v);
        signos |= std::bit_cast<std::uint64_t>(d[i]);
    }
    if (std::signbit(std::bit_cast<double>(signos)))
        cuadrados_por_pow(d, n, dos);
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
