// The long check of the square's exactness test (lib/cuadrado.h), too long
// for CI, which runs it briefly: the square of one value (cuadrado) and both
// loops over a block against pow(b, 2), bit for bit,
// - over n random values of all 53 bits: a quarter with exponents across the
//   accepted range and past both its ends, a quarter at its edges, a quarter
//   between 1/16 and 16, an eighth over every exponent of a double and an
//   eighth of random bit patterns;
// - over every value built to square near a rounding midpoint or near where
//   the test turns: remainders at chosen fractions of the spacing, the
//   nearest to the midpoint first, each at exponents across the range.
// It prints how many squares the test let through, and how near to p the
// exact square lay where pow rounded the other way: how much error pow had
// before its rounding, at least, against the proof's bound.
//
// Usage: cuadrados_check [random values] [threads] [constructed remainders]
// Exits with 1 on any difference.
#include "cuadrados_medios.h"
#include "ejecuta/cuadrados.h"
#include "forma/cuadrado.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace funcion_interno;

namespace {

volatile double dos_volatil = 2.0; // so that pow stays pow
constexpr int bloque = 256;

// xoshiro256**, fast enough not to weigh against pow.
struct s_azar {
    std::uint64_t s[4];
    explicit s_azar(std::uint64_t semilla)
    {
        for (auto &v : s) { // splitmix64
            semilla += 0x9e3779b97f4a7c15u;
            std::uint64_t z = semilla;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
            v = z ^ (z >> 31);
        }
    }
    std::uint64_t operator()()
    {
        const std::uint64_t r = std::rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = std::rotl(s[3], 45);
        return r;
    }
    int entre(int a, int b) { return a + static_cast<int>((*this)() % (b - a + 1)); }
};

// A random full-precision value, by the mix above.
double al_azar(s_azar &azar)
{
    const std::uint64_t m = (std::uint64_t{1} << 52) | (azar() >> 12);
    const bool negativo = azar() & 1;
    switch (azar() % 8) {
    case 0:
    case 1: // squares from 2^-264 to 2^264
        return con_exponente(m, azar.entre(-132, 131), negativo);
    case 2:
    case 3: // squares beside 2^-256 and 2^256
        return con_exponente(m, azar.entre(0, 1) ? azar.entre(-130, -126) : azar.entre(125, 129),
                             negativo);
    case 4:
    case 5:
        return con_exponente(m, azar.entre(-4, 3), negativo);
    case 6:
        return con_exponente(m, azar.entre(-1022, 1023), negativo);
    default:
        return std::bit_cast<double>(azar());
    }
}

// What every thread finds, merged at the end.
struct s_cuenta {
    std::uint64_t valores = 0, en_rango = 0, aceptados = 0, diferencias = 0;
    std::uint64_t pow_al_otro_lado = 0;      // pow did not return b*b
    double menor_distancia_al_otro_lado = 2; // in halves of the spacing
    double mayor_aceptada = 0;               // the same, of an accepted square
    double mayor_error_de_pow = 0;           // at least, in 2^-53 relative units

    void suma(const s_cuenta &o)
    {
        valores += o.valores;
        en_rango += o.en_rango;
        aceptados += o.aceptados;
        diferencias += o.diferencias;
        pow_al_otro_lado += o.pow_al_otro_lado;
        menor_distancia_al_otro_lado =
            std::min(menor_distancia_al_otro_lado, o.menor_distancia_al_otro_lado);
        mayor_aceptada = std::max(mayor_aceptada, o.mayor_aceptada);
        mayor_error_de_pow = std::max(mayor_error_de_pow, o.mayor_error_de_pow);
    }
};

std::mutex salida;

bool iguales(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

void informa_diferencia(const char *forma, double b, double r, double q)
{
    std::lock_guard<std::mutex> cerrojo(salida);
    std::printf("DIFFERENT %s: b=%a gives %a, pow %a\n", forma, b, r, q);
}

// One block of values: each way of squaring against pow, and the statistics.
void comprueba_bloque(const double *xs, int n, s_cuenta &c)
{
    const double dos = dos_volatil;
    double pw[bloque], sse2[bloque], avx2[bloque];
    for (int i = 0; i < n; i++)
        pw[i] = std::pow(xs[i], dos);
    cuadrados_sse2(xs, sse2, n, dos);
    if (con_avx2())
        cuadrados_avx2(xs, avx2, n, dos);
    for (int i = 0; i < n; i++) {
        const double b = xs[i], p = b * b, uno = cuadrado(b, dos);
        c.valores++;
        bool bien = iguales(uno, pw[i]);
        if (!bien)
            informa_diferencia("cuadrado", b, uno, pw[i]);
        if (!iguales(sse2[i], pw[i])) {
            informa_diferencia("cuadrados_sse2", b, sse2[i], pw[i]);
            bien = false;
        }
        if (con_avx2() && !iguales(avx2[i], pw[i])) {
            informa_diferencia("cuadrados_avx2", b, avx2[i], pw[i]);
            bien = false;
        }
        c.diferencias += !bien;
        if (!(p >= cuadrado_minimo && p < cuadrado_maximo))
            continue;
        c.en_rango++;
        const double d = distancia_al_medio(b);
        if (cuadrado_seguro(p, error_de_cuadrado(b, p))) {
            c.aceptados++;
            c.mayor_aceptada = std::max(c.mayor_aceptada, d);
        }
        if (pw[i] != p) {
            // pow's value before rounding crossed the midpoint: it was off
            // by at least (1 - d) halves of the spacing, h, and h is at least
            // 2^-54 times the square.
            c.pow_al_otro_lado++;
            c.menor_distancia_al_otro_lado = std::min(c.menor_distancia_al_otro_lado, d);
            const double h = std::fabs(std::fma(b, b, -p)) / d;
            c.mayor_error_de_pow =
                std::max(c.mayor_error_de_pow, (1 - d) * h / (std::fabs(p) * 0x1p-53));
        }
    }
}

void aleatorios(std::uint64_t n, std::uint64_t semilla, s_cuenta &c)
{
    s_azar azar(semilla);
    double xs[bloque];
    for (std::uint64_t hecho = 0; hecho < n; hecho += bloque) {
        const int k = static_cast<int>(std::min<std::uint64_t>(bloque, n - hecho));
        for (int i = 0; i < k; i++)
            xs[i] = al_azar(azar);
        comprueba_bloque(xs, k, c);
    }
}

// The fractions of the spacing where squares are built: around the
// midpoint (0.5), around where the test turns (0.5 / 1.041 = 0.4803 from
// below and above), and spread between.
std::uint64_t resto_construido(std::uint64_t i, s_azar &azar)
{
    const int n = azar.entre(52, 53);
    const std::uint64_t medio = std::uint64_t{1} << (n - 1);
    switch (i % 4) {
    case 0: { // the remainders nearest the midpoint, above and below in turn
        const std::uint64_t j = i / 4;
        return (j & 1) ? medio + 8 * (j / 2) + 1 : medio - 8 * (j / 2) - 7;
    }
    case 1: {
        const double giro = 0.5 / cuadrado_factor;
        const double f = (azar() & 1 ? giro : 1 - giro) + (azar.entre(-1000, 1000) * 1e-6);
        return resto_cercano(f, n);
    }
    default:
        return resto_cercano(0.44 + (azar() >> 11) * 0x1p-53 * 0.12, n);
    }
}

void construidos(std::uint64_t desde, std::uint64_t hasta, std::uint64_t semilla, s_cuenta &c)
{
    s_azar azar(semilla);
    std::vector<double> xs;
    static const int exponentes[] = {-128, -127, -100, -64, -10, -1, 0, 1, 10, 64, 100, 126, 127};
    for (std::uint64_t i = desde; i < hasta; i++) {
        for (std::uint64_t m : significandos_con_resto(resto_construido(i, azar))) {
            for (int k : exponentes)
                xs.push_back(con_exponente(m, k, azar() & 1));
        }
        // Up to four significands per remainder.
        if (xs.size() + 4 * std::size(exponentes) > bloque || i + 1 == hasta) {
            comprueba_bloque(xs.data(), static_cast<int>(xs.size()), c);
            xs.clear();
        }
    }
}

void imprime(const char *que, const s_cuenta &c)
{
    std::printf("%s: %llu values, %llu different from pow\n", que,
                static_cast<unsigned long long>(c.valores),
                static_cast<unsigned long long>(c.diferencias));
    std::printf("  squares in [2^-256, 2^256): %llu, accepted as b*b: %llu (%.3f %% go to pow)\n",
                static_cast<unsigned long long>(c.en_rango),
                static_cast<unsigned long long>(c.aceptados),
                c.en_rango ? 100.0 * (c.en_rango - c.aceptados) / c.en_rango : 0.0);
    std::printf("  pow rounded away from b*b: %llu times; nearest such square: %.6f half-spacings "
                "from b*b (the test accepts up to %.6f; furthest accepted %.6f)\n",
                static_cast<unsigned long long>(c.pow_al_otro_lado), c.menor_distancia_al_otro_lado,
                1 / cuadrado_factor, c.mayor_aceptada);
    std::printf("  pow's error before rounding, at least: %.6f (units of 2^-53 relative; the "
                "proof's bound is 0.019018)\n",
                c.mayor_error_de_pow);
}

// Runs trabajo(i, cuenta) on hilos threads and merges what they found.
template <class F> s_cuenta en_hilos(int hilos, F trabajo)
{
    std::vector<s_cuenta> cuentas(hilos);
    std::vector<std::thread> ts;
    for (int i = 0; i < hilos; i++)
        ts.emplace_back([&, i] { trabajo(i, cuentas[i]); });
    for (auto &t : ts)
        t.join();
    s_cuenta total;
    for (const auto &c : cuentas)
        total.suma(c);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    const std::uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int hilos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const std::uint64_t restos = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100000;

    const s_cuenta azar = en_hilos(hilos, [&](int i, s_cuenta &c) {
        const std::uint64_t desde = n * i / hilos, hasta = n * (i + 1) / hilos;
        aleatorios(hasta - desde, 20261215 + i, c);
    });
    imprime("random", azar);
    const s_cuenta medios = en_hilos(hilos, [&](int i, s_cuenta &c) {
        construidos(restos * i / hilos, restos * (i + 1) / hilos, 77 + i, c);
    });
    imprime("built near midpoints", medios);
    return azar.diferencias + medios.diferencias == 0 ? 0 : 1;
}
