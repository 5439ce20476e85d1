#include "cuadrados_medios.h"

#include <cmath>
#include <limits>

namespace {

// A square root of the odd c modulo 2^n, c = 1 modulo 8, by lifting one bit at
// a time: if r*r = c modulo 2^k but not modulo 2^(k+1), then (r + 2^(k-1))^2 =
// r*r + r*2^k, modulo 2^(k+1), is. The roots are then ±r modulo 2^(n-1).
std::uint64_t raiz_modular(std::uint64_t c, int n)
{
    std::uint64_t r = 1;
    for (int k = 3; k < n; k++)
        if (((r * r - c) >> k) & 1)
            r += std::uint64_t{1} << (k - 1);
    return r;
}

void anade_raices(std::uint64_t resto, int n, std::vector<std::uint64_t> &ms)
{
    const std::uint64_t modulo = std::uint64_t{1} << n, medio = modulo >> 1;
    const std::uint64_t r = raiz_modular(resto, n) & (medio - 1);
    const u128 tope = u128{1} << 105; // where squares reach 106 bits
    for (std::uint64_t base : {r, (medio - r) & (medio - 1)})
        for (std::uint64_t m = (std::uint64_t{1} << 52) + base; m < (std::uint64_t{1} << 53);
             m += medio) {
            const u128 cuadrado = u128{m} * m;
            const bool largo = cuadrado >= tope;
            if (largo == (n == 53) && static_cast<std::uint64_t>(cuadrado % modulo) == resto)
                ms.push_back(m);
        }
}

} // namespace

std::vector<std::uint64_t> significandos_con_resto(std::uint64_t resto)
{
    std::vector<std::uint64_t> ms;
    anade_raices(resto, 53, ms);
    if (resto < (std::uint64_t{1} << 52))
        anade_raices(resto, 52, ms);
    return ms;
}

std::uint64_t resto_cercano(double fraccion, int n)
{
    const std::uint64_t modulo = std::uint64_t{1} << n;
    const auto r = static_cast<std::uint64_t>(std::ldexp(fraccion, n));
    return ((r & ~std::uint64_t{7}) | 1) & (modulo - 1);
}

double distancia_al_medio(double b)
{
    const double p = b * b, e = std::fma(b, b, -p);
    if (e == 0)
        return 0;
    // Half the spacing on e's side: below a power of two it is half as wide.
    const double hacia = e > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    const double h = std::fabs(std::nextafter(p, hacia) - p) / 2;
    return std::fabs(e) / h;
}

double con_exponente(std::uint64_t m, int k, bool negativo)
{
    const double b = std::ldexp(static_cast<double>(m), k - 52);
    return negativo ? -b : b;
}
